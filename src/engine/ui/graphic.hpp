#pragma once
// Drawable UI elements: the graphic base (colour, raycast target, transition tint), images and texts.
#include <string>

#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rich_text.hpp"

namespace engine::ui {

class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::white();

  // Whether pointers can hit this graphic (ray casts keep a list of targets, so this is a setter).
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on);

  RectTransform* rectTransform() const { return rectOf(object()); }
  // The nearest canvas above (or on) this object.
  Canvas* canvas() const;

  void setColor(const Color& c) { color = c; }
  void setAlpha(float a) { color.a = a; }

  // Transition tint, multiplied into the colour when drawn; fades over unscaled time.
  void crossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true);
  Color tint() const;
  Color tintTarget() const { return tintTo_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  Color tintFrom_ = Color::white();
  Color tintTo_ = Color::white();
  double fadeStart_ = 0;
  float fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
  bool raycastTarget_ = true;
};

// Image: a sprite (or a plain rectangle) that can be nine-sliced and clipped by a fill.
enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3, SlicedFilled = 4 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
// Fill origins: horizontal Left 0 / Right 1; vertical Bottom 0 / Top 1; radial 90: BottomLeft 0, TopLeft 1,
// TopRight 2, BottomRight 3; radial 180: Bottom 0, Left 1, Top 2, Right 3; radial 360: Bottom 0, Right 1,
// Top 2, Left 3.

class Image : public Graphic {
 public:
  std::string sprite;  // sprite name; empty draws a plain rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;
  Vec4 border{0.f};  // slice borders in canvas units: left, bottom, right, top
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);  // clamped to [0, 1]
  bool sliced() const { return type == ImageType::Sliced || type == ImageType::SlicedFilled; }
  bool filled() const { return type == ImageType::Filled || type == ImageType::SlicedFilled; }

 private:
  float fillAmount_ = 1.f;
};

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };
enum class VerticalOverflow { Truncate = 0, Overflow = 1 };
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

class Text : public Graphic {
 public:
  Text() { setRaycastTarget(false); }

  int fontSize = 36;
  std::string font;  // font name for the renderer; empty: its default
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
  float lineSpacing = 1.f;
  bool richText = true;

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  // Parsed spans (cached until the text or the rich-text flag changes).
  const RichText& parsed() const;
  // Names the current parse: a number no other parse of any text has had, so a copy of the spans can be
  // known to be up to date without comparing them.
  uint64_t parsedVersion() const {
    parsed();
    return parsedVersion_;
  }
  // Characters shown, for the type-writer; negative shows all. The full text stays in place.
  int maxVisibleCharacters() const { return maxVisible_; }
  void setMaxVisibleCharacters(int count) { maxVisible_ = count; }
  int characterCount() const { return parsed().charCount; }
  int visibleCharacterCount() const;
  std::vector<TextSpan> visibleSpans() const { return ui::visibleSpans(parsed(), maxVisible_); }

 private:
  std::string text_;
  int maxVisible_ = -1;
  mutable RichText parsed_;
  mutable bool parsedValid_ = false;
  mutable bool parsedRich_ = true;
  mutable uint64_t parsedVersion_ = 0;
};

}  // namespace engine::ui

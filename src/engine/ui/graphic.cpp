/*
 * Keeps drawable elements in step with the cached UI structure and works out tints and parsed text
 * on demand. Enabling or disabling a graphic refreshes the component cache on its rect transform,
 * which marks the structure changed. A fade stores only its ends, start and duration, and tint()
 * derives the colour from the clock, so nothing updates it per frame.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine::ui {

Canvas* Graphic::canvas() const { return object().getComponentInParent<Canvas>(); }

void Graphic::onEnable() {
  RectTransform* rt = rectTransform();
  if (!rt) {
    log::warning("[Graphic] '" + object().name() + "' has no rect transform; it is neither drawn nor hit");
    return;
  }
  rt->refreshUiComponents();
}

void Graphic::onDisable() {
  if (RectTransform* rt = rectTransform()) rt->refreshUiComponents();
  else markUiStructureChanged();
}
void Graphic::onDestroy() { onDisable(); }

void Graphic::setRaycastTarget(bool on) {
  if (raycastTarget_ == on) return;
  raycastTarget_ = on;
  if (attached() && isActiveAndEnabled()) markUiStructureChanged();
}

void Graphic::crossFadeColor(const Color& target, float duration, bool ignoreTimeScale) {
  // Read before the fields below change, so a fade that interrupts another starts from the tint
  // shown now.
  tintFrom_ = tint();
  tintTo_ = target;
  fadeUnscaled_ = ignoreTimeScale;
  fadeStart_ = ignoreTimeScale ? Time::unscaledTime() : Time::time();
  fadeDuration_ = std::max(0.f, duration);
}

Color Graphic::tint() const {
  if (fadeDuration_ <= 0.f) return tintTo_;
  double now = fadeUnscaled_ ? Time::unscaledTime() : Time::time();
  float t = static_cast<float>((now - fadeStart_) / fadeDuration_);
  // A fade of 0.5 s started at 2.0 gives t = 0.5 at time 2.25.
  if (t >= 1.f) return tintTo_;
  return Color::lerp(tintFrom_, tintTo_, std::max(0.f, t));
}

void Image::setFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.f, 1.f); }

void Text::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  parsedValid_ = false;
}

const RichText& Text::parsed() const {
  if (!parsedValid_ || parsedRich_ != richText) {
    parsed_ = parseRichText(text_, richText);
    parsedRich_ = richText;
    parsedValid_ = true;
    // Shared by all texts and counted from 1, so version 0 means not parsed yet.
    static uint64_t parses = 0;
    parsedVersion_ = ++parses;
  }
  return parsed_;
}

int Text::visibleCharacterCount() const {
  int all = characterCount();
  return maxVisible_ < 0 ? all : std::min(all, maxVisible_);
}

}  // namespace engine::ui

/*
 * Builds tweens over UI components by pairing a getter lambda with a setter lambda. The rect
 * functions pass accessor pointers to vec or axis, the others call tween::to themselves, and
 * typeWriter supplies its own begin and apply functions through tween::custom. Every tween leaves
 * through bindRect or bindComponent, which set the kill target and the lifetime link. The lambdas
 * hold plain references to the component, so that link is what stops them from running once its
 * object is destroyed.
 */
#include "tween/ui/ui_tweens.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"

namespace tween {

using engine::Vec2;
using engine::ui::RectTransform;

namespace {

Tween bindRect(Tween tw, RectTransform& rt) { return tw.setTarget(&rt).linkTo(rt.object()); }
// The target is the address of the engine::Component base, because c arrives as that type; kill()
// has to be given the same address to find the tween.
Tween bindComponent(Tween tw, engine::Component& c) { return tw.setTarget(&c).linkTo(c); }

using Getter = Vec2 (RectTransform::*)() const;
using Setter = void (RectTransform::*)(Vec2);

// The accessor pointers are captured by value, since get and set are gone when this returns while
// the lambdas run on later frames.
Tween vec(RectTransform& rt, Vec2 to, float d, Getter get, Setter set) {
  return bindRect(tween::to<Vec2>([&rt, get] { return (rt.*get)(); }, [&rt, set](const Vec2& v) { (rt.*set)(v); },
                                  to, d),
                  rt);
}

Tween axis(RectTransform& rt, int a, float to, float d, Getter get, Setter set) {
  return bindRect(tween::to<float>([&rt, get, a] { return (rt.*get)()[a]; },
                                   [&rt, get, set, a](const float& v) {
                                     // Reads the whole vector again on every step and replaces one
                                     // component, so an X and a Y tween can run on the same
                                     // property together. With (10, 40), a = 0 and v = 25, it
                                     // writes (25, 40).
                                     Vec2 p = (rt.*get)();
                                     p[a] = v;
                                     (rt.*set)(p);
                                   },
                                   to, d),
                  rt);
}

}  // namespace

Tween anchorPos(RectTransform& rt, Vec2 to, float d) {
  return vec(rt, to, d, &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
}
Tween anchorPosX(RectTransform& rt, float to, float d) {
  return axis(rt, 0, to, d, &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
}
Tween anchorPosY(RectTransform& rt, float to, float d) {
  return axis(rt, 1, to, d, &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
}
Tween pivot(RectTransform& rt, Vec2 to, float d) { return vec(rt, to, d, &RectTransform::pivot, &RectTransform::setPivot); }
Tween pivotX(RectTransform& rt, float to, float d) {
  return axis(rt, 0, to, d, &RectTransform::pivot, &RectTransform::setPivot);
}
Tween pivotY(RectTransform& rt, float to, float d) {
  return axis(rt, 1, to, d, &RectTransform::pivot, &RectTransform::setPivot);
}
Tween sizeDelta(RectTransform& rt, Vec2 to, float d) {
  return vec(rt, to, d, &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}
Tween sizeDeltaX(RectTransform& rt, float to, float d) {
  return axis(rt, 0, to, d, &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}
Tween sizeDeltaY(RectTransform& rt, float to, float d) {
  return axis(rt, 1, to, d, &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}

Tween fade(engine::ui::CanvasGroup& g, float to, float d) {
  return bindComponent(tween::to<float>([&g] { return g.alpha; }, [&g](const float& v) { g.alpha = v; }, to, d), g);
}

Tween fade(engine::ui::Graphic& g, float to, float d) {
  return bindComponent(tween::to<float>([&g] { return g.color.a; }, [&g](const float& v) { g.color.a = v; }, to, d), g);
}

// Writes all four channels, alpha included, so while a fade runs on the same graphic the later
// write of the frame decides the alpha.
Tween color(engine::ui::Graphic& g, const engine::Color& to, float d) {
  return bindComponent(
      tween::to<engine::Color>([&g] { return g.color; }, [&g](const engine::Color& c) { g.color = c; }, to, d), g);
}

Tween fillAmount(engine::ui::Image& img, float to, float d) {
  // An end of 1.5 becomes 1, so a linear fill from 0 is full at the end of the duration and not
  // two thirds of the way through.
  float end = std::clamp(to, 0.f, 1.f);
  return bindComponent(
      tween::to<float>([&img] { return img.fillAmount(); }, [&img](const float& v) { img.setFillAmount(v); }, end, d),
      img);
}

Tween horizontalNormalizedPos(engine::ui::ScrollRect& s, float to, float d) {
  return bindComponent(tween::to<float>([&s] { return s.horizontalNormalizedPosition(); },
                                        [&s](const float& v) { s.setHorizontalNormalizedPosition(v); }, to, d),
                       s);
}
Tween verticalNormalizedPos(engine::ui::ScrollRect& s, float to, float d) {
  return bindComponent(tween::to<float>([&s] { return s.verticalNormalizedPosition(); },
                                        [&s](const float& v) { s.setVerticalNormalizedPosition(v); }, to, d),
                       s);
}
Tween normalizedPos(engine::ui::ScrollRect& s, Vec2 to, float d) {
  return bindComponent(tween::to<Vec2>([&s] { return s.normalizedPosition(); },
                                       [&s](const Vec2& v) { s.setNormalizedPosition(v); }, to, d),
                       s);
}

Tween typeWriter(engine::ui::Text& text, float d) {
  // The count is read when the tween starts, so a text set right before playing is revealed whole.
  auto total = std::make_shared<int>(text.characterCount());
  text.setMaxVisibleCharacters(0);  // hidden from now on, also while it waits in a sequence
  Tween tw = tween::custom(
      [&text, total] {
        *total = text.characterCount();
        // Hides the text again, as the limit may have been changed between creation and start.
        text.setMaxVisibleCharacters(0);
      },
      [&text, total](float e, int) {
        // Lifts the limit instead of writing the count, so text that grew after the start is shown
        // whole too.
        if (e >= 1.f) {
          text.setMaxVisibleCharacters(-1);
          return;
        }
        // The small addend keeps rounding from losing a character: a product of 2.99999 counts as
        // 3, while 5.5 still gives 5. The clamp below covers eases that dip under zero.
        int n = static_cast<int>(std::floor(e * static_cast<float>(*total) + 1e-4f));
        text.setMaxVisibleCharacters(std::clamp(n, 0, *total));
      },
      d);
  // Linear reveals at a steady rate, 40 characters in 2 seconds being 20 per second; the caller
  // can still set another ease on the returned tween.
  tw.setEase(Ease::Linear);
  return bindComponent(tw, text);
}

}  // namespace tween

#pragma once
// Tweens of the engine's UI: rect transform layout, alpha and colour of groups and graphics, scroll
// positions, fill amounts and the type-writer. Each targets the component (rect transforms: the
// transform) so tween::kill(&target) stops it, and stops by itself when the object is destroyed.
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "tween/tween.hpp"

namespace tween {

Tween anchorPos(engine::ui::RectTransform& rt, engine::Vec2 to, float duration);
Tween anchorPosX(engine::ui::RectTransform& rt, float to, float duration);
Tween anchorPosY(engine::ui::RectTransform& rt, float to, float duration);
Tween pivot(engine::ui::RectTransform& rt, engine::Vec2 to, float duration);
Tween pivotX(engine::ui::RectTransform& rt, float to, float duration);
Tween pivotY(engine::ui::RectTransform& rt, float to, float duration);
Tween sizeDelta(engine::ui::RectTransform& rt, engine::Vec2 to, float duration);
Tween sizeDeltaX(engine::ui::RectTransform& rt, float to, float duration);
Tween sizeDeltaY(engine::ui::RectTransform& rt, float to, float duration);

Tween fade(engine::ui::CanvasGroup& group, float toAlpha, float duration);
// Images, texts: the colour's alpha.
Tween fade(engine::ui::Graphic& graphic, float toAlpha, float duration);
Tween color(engine::ui::Graphic& graphic, const engine::Color& to, float duration);

// The end value is clamped to [0, 1].
Tween fillAmount(engine::ui::Image& image, float to, float duration);

Tween horizontalNormalizedPos(engine::ui::ScrollRect& scroll, float to, float duration);
Tween verticalNormalizedPos(engine::ui::ScrollRect& scroll, float to, float duration);
Tween normalizedPos(engine::ui::ScrollRect& scroll, engine::Vec2 to, float duration);

// Reveals the text's current content character by character (rich-text tags count as nothing and
// stay whole): the visible count goes from 0 to the full count. The content itself never changes;
// at the end every character is visible.
Tween typeWriter(engine::ui::Text& text, float duration);

}  // namespace tween

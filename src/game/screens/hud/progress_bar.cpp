/*
 * Tweens one image's fill and colour to new values, first killing its running tweens so they can't
 * fight the new ones.
 */
#include "game/screens/hud/progress_bar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/graphic.hpp"
#include "tween/tween.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace runtime::game::ui::windows {

void ProgressBar::Repaint(float ratio, const engine::Color& color) {
  if (!progress) return;
  tween::kill(progress);
  // -0.4 fills to 0.4, 1.5 to 1.
  const float fill = std::clamp(std::fabs(ratio), 0.f, 1.f);
  tween::fillAmount(*progress, fill, FILL_TIME);
  tween::color(*progress, color, COLOR_TIME);
}

}  // namespace runtime::game::ui::windows

#pragma once
// A bar drawn by the horizontal fill of one image, tinted with the bar's colour.
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {
class Image;
}

namespace runtime::game::ui::windows {

class ProgressBar : public engine::Component {
 public:
  static constexpr float FILL_TIME = 0.1f;
  static constexpr float COLOR_TIME = 0.05f;
  engine::ui::Image* progress = nullptr;

  // |ratio| clamped to [0, 1]; a running repaint is replaced.
  void Repaint(float ratio, const engine::Color& color);
};

}  // namespace runtime::game::ui::windows

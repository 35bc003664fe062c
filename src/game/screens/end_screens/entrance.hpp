#pragma once
// The entrance both end screens share: the background fades in from transparent black over 1.2 s,
// then the top and bottom panels slide in from (0, 650) and (0, -800) to where the layout put them.
// Resting poses are read once, so a screen shown again starts from the same places.
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

namespace engine::ui {
class Image;
class RectTransform;
}  // namespace engine::ui

namespace runtime::game::ui::windows {

class EndScreenEntrance {
 public:
  static constexpr float BACK_FADE = 1.2f;
  static constexpr float PANEL_SLIDE = 0.7f;
  void Play(engine::ui::Image* back, engine::ui::RectTransform* top, engine::ui::RectTransform* bottom);

 private:
  bool _rested = false;
  engine::Color _backColor{};
  engine::Vec2 _topRest{0.f}, _bottomRest{0.f};
};

// "Level_03" reads "Level 03".
std::string LevelTitle(std::string_view sceneName);

}  // namespace runtime::game::ui::windows

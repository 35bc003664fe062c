/*
 * Moves the end screen's background and panels from their hidden start to where the layout put
 * them. The panels slide only once the background fade has completed, and each play first stops
 * whatever an earlier one left running.
 */
#include "game/screens/end_screens/entrance.hpp"

#include <string>

#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace runtime::game::ui::windows {

void EndScreenEntrance::Play(engine::ui::Image* back, engine::ui::RectTransform* top,
                             engine::ui::RectTransform* bottom) {
  if (!back || !top || !bottom) return;
  // Has to happen before the start poses are written below. A later read could catch a panel off
  // screen or in mid-slide and take that for its resting place.
  if (!_rested) {
    _rested = true;
    _backColor = back->color;
    _topRest = top->anchoredPosition();
    _bottomRest = bottom->anchoredPosition();
  }
  tween::kill(back);
  tween::kill(top);
  tween::kill(bottom);
  back->setColor(engine::Color{0.f, 0.f, 0.f, 0.f});
  top->setAnchoredPosition({0.f, 650.f});
  bottom->setAnchoredPosition({0.f, -800.f});
  tween::color(*back, _backColor, BACK_FADE).setUpdate(true).onComplete([this, top, bottom] {
    tween::anchorPos(*top, _topRest, PANEL_SLIDE).setUpdate(true);
    tween::anchorPos(*bottom, _bottomRest, PANEL_SLIDE).setUpdate(true);
  });
}

std::string LevelTitle(std::string_view sceneName) {
  std::string s(sceneName);
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

}  // namespace runtime::game::ui::windows

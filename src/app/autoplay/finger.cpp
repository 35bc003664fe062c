/*
 * Pairs the pointer events fed to the engine: a press while held lifts first, and a spare release
 * does nothing.
 */
#include "app/autoplay/finger.hpp"

#include "engine/core/input.hpp"

namespace app::autoplay {

void Finger::Press(engine::Vec2 at) {
  if (_held) Release();
  _at = at;
  _held = true;
  engine::Input::feedPointerDown(POINTER, at);
}

void Finger::Release() {
  if (!_held) return;
  _held = false;
  engine::Input::feedPointerUp(POINTER, _at);
}

}  // namespace app::autoplay

/*
 * Measures the primary pointer from press to release and reports the movement if Classify finds a
 * direction in it. Nothing is reported while the finger is still moving.
 */
#include "game/combat/input/swipe_manager.hpp"

#include <cmath>

#include "engine/core/input.hpp"

namespace game::combat {

namespace {
// The engine's pointer positions grow downwards; swipes are judged with y up.
engine::Vec2 yUp(engine::Vec2 p) { return {p.x, -p.y}; }
}  // namespace

// Each direction covers 30 degrees to either side of its axis. With a minimum of 200, (60, -240)
// is about 247 long and normalizes to (0.24, -0.97), so it is Down; (200, 200) gives 0.71 on both
// axes and is refused.
bool SwipeManager::Classify(engine::Vec2 movement, float minLength, Swipe& out) {
  const float length = std::sqrt(movement.x * movement.x + movement.y * movement.y);
  // The zero check keeps the division below valid when minLength is 0.
  if (length < minLength || length == 0.f) return false;
  const float x = movement.x / length;
  const float y = movement.y / length;
  const bool narrowX = x > -0.5f && x < 0.5f;
  const bool narrowY = y > -0.5f && y < 0.5f;
  if (y > 0 && narrowX) out = Swipe::Up;
  else if (y < 0 && narrowX) out = Swipe::Down;
  else if (narrowY && x < 0) out = Swipe::Left;
  else if (narrowY && x > 0) out = Swipe::Right;
  else return false;
  return true;
}

void SwipeManager::DetectSwipe() {
  if (engine::Input::pointerDown(0)) {
    _firstPressPos = yUp(engine::Input::pointerPosition(0));
    return;
  }
  if (!engine::Input::pointerUp(0)) return;
  _secondPressPos = yUp(engine::Input::pointerPosition(0));
  _currentSwipe = _secondPressPos - _firstPressPos;
  Swipe swipe;
  if (Classify(_currentSwipe, minSwipeLength, swipe)) onSwipeDetected.invoke(static_cast<int>(swipe));
}

}  // namespace game::combat

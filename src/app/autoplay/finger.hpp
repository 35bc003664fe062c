#pragma once
// The bot's one finger on the screen: every touch goes through the engine's input queue, which the
// frame applies at its start, exactly as the window's own events do.
#include "engine/core/math.hpp"

namespace app::autoplay {

class Finger {
 public:
  static constexpr int POINTER = 0;

  void Press(engine::Vec2 at);
  void Release();
  bool Held() const { return _held; }
  engine::Vec2 Position() const { return _at; }

 private:
  bool _held = false;
  engine::Vec2 _at{0.f};
};

}  // namespace app::autoplay

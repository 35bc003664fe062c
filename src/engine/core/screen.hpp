#pragma once
// Screen (window drawable) size and application focus.
#include "engine/core/event.hpp"

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static float aspect();
  // The window (or a test) reports the drawable size; listeners hear it at once.
  static void setSize(int width, int height);
  static void setDpi(float dpi);
  static Event<int, int>& resized();

  static bool focused();
  static void setFocused(bool focused);
  static Event<bool>& focusChanged();
};

}  // namespace engine

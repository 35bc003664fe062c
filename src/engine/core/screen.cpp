/*
 * Holds the drawable size, dpi and focus in one static created on first use, and raises an event
 * when the size or focus really changes.
 */
#include "engine/core/screen.hpp"

namespace engine {

namespace {
struct ScreenState {
  int width = 540, height = 960;
  float dpi = 96.f;
  bool focused = true;
  Event<int, int> resized;
  Event<bool> focus;
};
ScreenState& state() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
float Screen::dpi() { return state().dpi; }
// The cast avoids integer division: 540 by 960 gives 0.5625, not 0.
float Screen::aspect() { return state().height > 0 ? static_cast<float>(state().width) / state().height : 1.f; }
void Screen::setSize(int width, int height) {
  // A size with a zero or negative side is dropped, and the previous one stays.
  if (width <= 0 || height <= 0) return;
  if (width == state().width && height == state().height) return;
  state().width = width;
  state().height = height;
  state().resized.invoke(width, height);
}
void Screen::setDpi(float dpi) { state().dpi = dpi; }
Event<int, int>& Screen::resized() { return state().resized; }
bool Screen::focused() { return state().focused; }
void Screen::setFocused(bool focused) {
  if (focused == state().focused) return;
  state().focused = focused;
  state().focus.invoke(focused);
}
Event<bool>& Screen::focusChanged() { return state().focus; }

}  // namespace engine

#pragma once
// SDL events into the engine's input, screen size and focus: mouse and touch as pointers (touch
// fingers get pointer 0 first, then further ids), keys and pads as move/submit/cancel, Space as a
// press at the screen centre. Positions are drawable pixels (high-DPI windows are scaled).
// Pointer 0 has several holders (mouse button, Space, a finger): it goes down when the first one
// presses and up when the last one lets go. Focus loss releases every held pointer.
#include <map>

union SDL_Event;

namespace engine::render {

class Window;

class InputFeeder {
 public:
  explicit InputFeeder(Window& window) : window_(window) {}
  ~InputFeeder();
  // Polls every pending SDL event.
  void pump();
  void handle(const SDL_Event& e);
  bool quitRequested() const { return quit_; }

 private:
  int pointerForFinger(long long finger, bool create);
  void axis(int which, float value);
  enum Holder { Mouse = 1, Space = 2, Finger = 4 };
  void holdPointer0(Holder who, bool on, float x, float y);
  void releaseAll();

  Window& window_;
  std::map<long long, int> fingers_;
  int pointer0Holders_ = 0;  // Holder bits
  bool quit_ = false;
  int stickKeys_[4] = {0, 0, 0, 0};  // left, right, up, down held by the stick
  std::map<int, void*> pads_;
};

}  // namespace engine::render

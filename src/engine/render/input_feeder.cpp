/*
 * Turns SDL events into calls on the engine's Input, Screen, KeyBindings and Application. pump
 * drains SDL's queue into handle, which passes events on as they come, so the engine sees them in
 * SDL's order. The mouse button, a finger and the pointer key meet in holdPointer0, whose holder
 * bits decide when pointer 0 goes down or up. Besides those bits, the feeder remembers which
 * finger owns which pointer id, which directions the stick holds and which pads are open.
 */
#include "engine/render/input_feeder.hpp"

#include <SDL.h>

#include <cmath>

#include "engine/core/app.hpp"
#include "engine/core/input.hpp"
#include "engine/core/key_bindings.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/window.hpp"

namespace engine::render {

namespace {
Key keyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    default:
      // The cast relies on Key numbering its letters by their lower-case character codes: SDLK_c
      // gives 'a' + 2, which is 'c'.
      if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>('a' + (k - SDLK_a));
      return Key::Unknown;
  }
}

// Pads yield the same keys as the keyboard, but handle feeds them without asking KeyBindings, so
// rebinding leaves them alone.
Key padKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_A: return Key::Enter;   // south
    case SDL_CONTROLLER_BUTTON_B: return Key::Escape;  // east
    case SDL_CONTROLLER_BUTTON_START: return Key::Enter;
    default: return Key::Unknown;
  }
}
}  // namespace

InputFeeder::~InputFeeder() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
}

void InputFeeder::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// With create false an unknown finger gives -1, which handle drops. That covers a motion or lift
// arriving after releaseAll has forgotten the finger.
int InputFeeder::pointerForFinger(long long finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The first finger down is pointer 0, as the mouse; others take the lowest free id above it.
  int id = 0;
  // Tries ids upward from 0; the break leaves before ++id, so id stays on the free one. With 0 and
  // 2 taken the result is 1, and 0 is handed out again once its finger has lifted.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [f, p] : fingers_)
      if (p == id) taken = true;
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

// Feeds a down or up only when the set of holders turns non-empty or empty. Mouse down gives 0 to
// 1, a down; the pointer key joining gives 3 and the mouse leaving gives 2, both just moves; the
// key's release gives 0, the up. A release from a holder whose bit is already clear feeds nothing.
void InputFeeder::holdPointer0(Holder who, bool on, float x, float y) {
  const int before = pointer0Holders_;
  pointer0Holders_ = on ? before | who : before & ~who;
  if (!before && pointer0Holders_) Input::feedPointerDown(0, Vec2(x, y));
  else if (before && !pointer0Holders_) Input::feedPointerUp(0, Vec2(x, y));
  else if (before != pointer0Holders_) Input::feedPointerMove(0, Vec2(x, y));
}

void InputFeeder::releaseAll() {
  // A button or finger let go outside the window never reports back; its press ends here.
  Input::feedReleaseAllPointers();
  // Has to match what Input was just told: a bit left set would turn the next press into a move.
  pointer0Holders_ = 0;
  fingers_.clear();
}

void InputFeeder::axis(int which, float v) {
  // Stick past half way acts as the pad: 0 left/right (x), 1 up/down (y).
  const Key neg = which == 0 ? Key::Left : Key::Up, pos = which == 0 ? Key::Right : Key::Down;
  // Slots pair up by axis: 0 and 1 for left and right, 2 and 3 for up and down. SDL's y axis grows
  // downwards, so negative means Up.
  int* negHeld = &stickKeys_[which * 2], *posHeld = &stickKeys_[which * 2 + 1];
  // Feeds a key only on a change. Pressing needs 0.5 but holding only 0.3, so a stick trembling
  // around the threshold does not repeat the key: 0.4 keeps a held direction and does not start a
  // new one.
  auto set = [](int* held, Key k, bool on) {
    if (on && !*held) Input::feedKeyDown(k);
    if (!on && *held) Input::feedKeyUp(k);
    *held = on;
  };
  set(negHeld, neg, v < -0.5f || (*negHeld && v < -0.3f));
  set(posHeld, pos, v > 0.5f || (*posHeld && v > 0.3f));
}

void InputFeeder::handle(const SDL_Event& e) {
  const float scale = window_.pixelScale();
  const float w = static_cast<float>(window_.drawableWidth()), h = static_cast<float>(window_.drawableHeight());
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      Application::quit();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events; SDL's mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      holdPointer0(Mouse, e.type == SDL_MOUSEBUTTONDOWN, e.button.x * scale, e.button.y * scale);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Input::feedPointerMove(0, Vec2(e.motion.x, e.motion.y) * scale);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window, so they take the drawable size
      // rather than the pixel scale: 0.25 across 1920 pixels is 480.
      Vec2 p{e.tfinger.x * w, e.tfinger.y * h};
      int id = pointerForFinger(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERMOTION) Input::feedPointerMove(id, p);
      else if (id == 0) holdPointer0(Finger, e.type == SDL_FINGERDOWN, p.x, p.y);
      else if (e.type == SDL_FINGERDOWN) Input::feedPointerDown(id, p);
      else Input::feedPointerUp(id, p);
      if (e.type == SDL_FINGERUP) fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The system's auto-repeat is dropped, so a held key reaches the engine as one press.
      if (e.key.repeat) break;
      Key k = keyOf(e.key.keysym.sym);
      if (k == Key::Unknown) break;
      // Capture is offered the physical key before role and routing are looked up; a key it takes
      // goes no further, neither as a press nor as pointer 0.
      if (KeyBindings::offerToCapture(k, e.type == SDL_KEYDOWN)) break;
      if (KeyBindings::roleOf(k) == KeyRole::Pointer) {
        // The keyboard's finger (Space unless rebound): a press at the screen centre while it is down.
        holdPointer0(Space, e.type == SDL_KEYDOWN, w * 0.5f, h * 0.5f);
      }
      k = KeyBindings::routed(k);
      if (k == Key::Unknown) break;
      if (e.type == SDL_KEYDOWN) Input::feedKeyDown(k);
      else Input::feedKeyUp(k);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        // The added event carries a device index while the removed event carries an instance id,
        // so pads are stored under the instance id. Opening a pad twice only raises SDL's
        // reference count, and the close for a known id gives that extra reference back.
        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) SDL_GameControllerClose(pad);
        else pads_[id] = pad;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        pads_.erase(it);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Key k = padKey(e.cbutton.button);
      if (k == Key::Unknown) break;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) Input::feedKeyDown(k);
      else Input::feedKeyUp(k);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) axis(0, e.caxis.value / 32767.f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) axis(1, e.caxis.value / 32767.f);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          // The event carries window points; the screen is measured in drawable pixels.
          if (e.window.data1 > 0 && e.window.data2 > 0)
            Screen::setSize(static_cast<int>(std::lround(e.window.data1 * scale)),
                            static_cast<int>(std::lround(e.window.data2 * scale)));
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Screen::setFocused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          releaseAll();
          Screen::setFocused(false);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace engine::render

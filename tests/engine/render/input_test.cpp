// SDL events pushed into the queue arrive as engine input at the right positions.
#include <SDL.h>

#include "engine/core/input.hpp"
#include "engine/core/key_bindings.hpp"
#include "engine/core/screen.hpp"
#include "render_fixture.hpp"

using namespace engine;

namespace {

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST_F(RenderTest, MouseAndTouchBecomePointers) {
  push(mouse(SDL_MOUSEBUTTONDOWN, 120, 340));
  session_->frame();
  EXPECT_TRUE(Input::pointerDown(0));
  EXPECT_EQ(Input::pointerPosition(0), Vec2(120, 340));
  push(mouse(SDL_MOUSEBUTTONUP, 130, 350));
  session_->frame();
  EXPECT_TRUE(Input::pointerUp(0));

  // Two fingers: the first is pointer 0, the second pointer 1; positions in screen pixels.
  // SDL's mouse copy of a touch is dropped, so the touch presses once.
  push(finger(SDL_FINGERDOWN, 11, 0.25f, 0.5f));
  push(mouse(SDL_MOUSEBUTTONDOWN, 135, 480, SDL_TOUCH_MOUSEID));
  push(finger(SDL_FINGERDOWN, 22, 0.75f, 0.25f));
  session_->frame();
  EXPECT_TRUE(Input::pointerDown(0));
  EXPECT_TRUE(Input::pointerDown(1));
  EXPECT_EQ(Input::pointerPosition(0), Vec2(135, 480));
  EXPECT_EQ(Input::pointerPosition(1), Vec2(405, 240));
  push(finger(SDL_FINGERMOTION, 22, 0.5f, 0.5f));
  push(finger(SDL_FINGERUP, 11, 0.25f, 0.5f));
  session_->frame();
  EXPECT_TRUE(Input::pointerUp(0));
  EXPECT_TRUE(Input::pointerHeld(1));
  EXPECT_EQ(Input::pointerPosition(1), Vec2(270, 480));
  push(finger(SDL_FINGERUP, 22, 0.5f, 0.5f));
  session_->frame();
  EXPECT_TRUE(Input::pointerUp(1));
}

TEST_F(RenderTest, KeysSpaceAndResize) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  } cases[] = {{SDLK_UP, Key::Up}, {SDLK_DOWN, Key::Down}, {SDLK_LEFT, Key::Left}, {SDLK_RIGHT, Key::Right},
               {SDLK_RETURN, Key::Enter}, {SDLK_ESCAPE, Key::Escape}};
  for (const auto& c : cases) {
    push(key(SDL_KEYDOWN, c.sdl));
    session_->frame();
    EXPECT_TRUE(Input::keyDown(c.key)) << static_cast<int>(c.key);
    push(key(SDL_KEYUP, c.sdl));
    session_->frame();
    EXPECT_TRUE(Input::keyUp(c.key)) << static_cast<int>(c.key);
  }

  // Space holds pointer 0 at the screen centre; key repeats don't press again.
  push(key(SDL_KEYDOWN, SDLK_SPACE));
  session_->frame();
  EXPECT_TRUE(Input::pointerDown(0));
  EXPECT_EQ(Input::pointerPosition(0), Vec2(270, 480));
  push(key(SDL_KEYDOWN, SDLK_SPACE, true));
  session_->frame();
  EXPECT_FALSE(Input::pointerDown(0));
  EXPECT_TRUE(Input::pointerHeld(0));
  push(key(SDL_KEYUP, SDLK_SPACE));
  session_->frame();
  EXPECT_TRUE(Input::pointerUp(0));

  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_RESIZED;
  resize.window.data1 = 600;
  resize.window.data2 = 800;
  push(resize);
  SDL_Event blur{};
  blur.type = SDL_WINDOWEVENT;
  blur.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(blur);
  session_->frame();
  EXPECT_EQ(Screen::width(), 600);
  EXPECT_EQ(Screen::height(), 800);
  EXPECT_FALSE(Screen::focused());
}


// A gamepad's pad moves, south submits, east cancels; focus comes back with the window.
TEST_F(RenderTest, GamepadButtonsAndFocusRegain) {
  struct {
    Uint8 button;
    Key key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
               {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
               {SDL_CONTROLLER_BUTTON_A, Key::Enter},        {SDL_CONTROLLER_BUTTON_B, Key::Escape}};
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = c.button;
    push(e);
    session_->frame();
    EXPECT_TRUE(Input::keyDown(c.key)) << int(c.button);
    e.type = SDL_CONTROLLERBUTTONUP;
    push(e);
    session_->frame();
    EXPECT_TRUE(Input::keyUp(c.key)) << int(c.button);
  }
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  session_->frame();
  EXPECT_FALSE(Screen::focused());
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(focus);
  session_->frame();
  EXPECT_TRUE(Screen::focused());
}

}  // namespace

// Rebound keys: F is the finger, E confirms, Q goes back; the old keys lose those roles.
TEST_F(RenderTest, ReboundKeysTakeTheRolesOfTheDefaults) {
  ASSERT_TRUE(KeyBindings::bind(KeyRole::Pointer, Key::F));
  ASSERT_TRUE(KeyBindings::bind(KeyRole::Submit, Key::E));
  ASSERT_TRUE(KeyBindings::bind(KeyRole::Cancel, Key::Q));
  EXPECT_FALSE(KeyBindings::bind(KeyRole::Pointer, Key::Up));  // navigation stays where it is
  EXPECT_EQ(KeyBindings::keyOf(KeyRole::Pointer), Key::F);

  push(key(SDL_KEYDOWN, SDLK_f));
  session_->frame();
  EXPECT_TRUE(Input::pointerDown(0));
  EXPECT_EQ(Input::pointerPosition(0), Vec2(270, 480));
  push(key(SDL_KEYUP, SDLK_f));
  session_->frame();
  EXPECT_TRUE(Input::pointerUp(0));

  push(key(SDL_KEYDOWN, SDLK_SPACE));
  push(key(SDL_KEYDOWN, SDLK_RETURN));
  push(key(SDL_KEYDOWN, SDLK_ESCAPE));
  session_->frame();
  EXPECT_FALSE(Input::pointerDown(0));
  EXPECT_FALSE(Input::keyDown(Key::Enter));
  EXPECT_FALSE(Input::keyDown(Key::Escape));

  push(key(SDL_KEYDOWN, SDLK_e));
  push(key(SDL_KEYDOWN, SDLK_q));
  session_->frame();
  EXPECT_TRUE(Input::keyDown(Key::Enter));
  EXPECT_TRUE(Input::keyDown(Key::Escape));

  // While a key is awaited, a press is captured and reaches neither the pointer nor the keys.
  KeyBindings::beginCapture();
  push(key(SDL_KEYDOWN, SDLK_f));
  push(key(SDL_KEYDOWN, SDLK_e));
  session_->frame();
  EXPECT_FALSE(Input::pointerDown(0));
  EXPECT_FALSE(Input::keyDown(Key::Enter));
  EXPECT_EQ(KeyBindings::takeCaptured(), Key::F);
  EXPECT_FALSE(KeyBindings::capturing());
  push(key(SDL_KEYUP, SDLK_f));
  session_->frame();
  EXPECT_FALSE(Input::pointerUp(0));

  // Binding a taken key swaps: E as the finger hands F to confirm.
  ASSERT_TRUE(KeyBindings::bind(KeyRole::Pointer, Key::E));
  EXPECT_EQ(KeyBindings::keyOf(KeyRole::Submit), Key::F);

  // Escape as the finger presses and does not go back.
  ASSERT_TRUE(KeyBindings::bind(KeyRole::Pointer, Key::Escape));
  push(key(SDL_KEYDOWN, SDLK_ESCAPE));
  session_->frame();
  EXPECT_TRUE(Input::pointerDown(0));
  EXPECT_FALSE(Input::keyDown(Key::Escape));
  push(key(SDL_KEYUP, SDLK_ESCAPE));
  session_->frame();
  KeyBindings::reset();
  EXPECT_EQ(KeyBindings::keyOf(KeyRole::Pointer), Key::Space);
}

// Window event sequences that used to lose or double a press: each frame, the core input and a UI
// receiver must agree on what is held and see one down and one up per hold.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/ui/ui.hpp"
#include "render_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

using Lines = std::vector<std::string>;

class Receiver : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public ICancelHandler {
 public:
  Lines* log = nullptr;
  void onPointerDown(PointerEventData&) override { log->push_back("down"); }
  void onPointerUp(PointerEventData&) override { log->push_back("up"); }
  void onPointerClick(PointerEventData&) override { log->push_back("click"); }
  void onCancel(BaseEventData&) override { log->push_back("cancel"); }
};

SDL_Event mouse(Uint32 type, int x = 100, int y = 200) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = 0.3f;
  e.tfinger.y = 0.3f;
  return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  return e;
}
SDL_Event focusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

const SDL_Event kMouseDown = mouse(SDL_MOUSEBUTTONDOWN), kMouseUp = mouse(SDL_MOUSEBUTTONUP);
const SDL_Event kSpaceDown = key(SDL_KEYDOWN, SDLK_SPACE), kSpaceUp = key(SDL_KEYUP, SDLK_SPACE);

// One frame: the window events queued before it, then what the core and the receiver saw in it.
struct Step {
  std::vector<SDL_Event> events;
  bool held;   // pointer 0 at the end of the frame, in the core and in the UI alike
  Lines ui;    // what the receiver heard this frame
  int backs = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  bool secondEventSystem = false;  // another scene's event system, enabled last
  bool selectReceiver = false;     // the receiver is the selected object and takes cancel
};

class InputSequencesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Object* canvas = Object::createWith<RectTransform>("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<GraphicRaycaster>();
    target = Object::createWith<RectTransform>("Target", &canvas->transform());
    rectOf(*target)->stretchToParent();
    target->addComponent<Image>();
    target->addComponent<Receiver>().log = &log;
    addEventSystem();
    backSub = EventSystem::backRequested().subscribe([this](EventSystem&) { ++backs; });
  }
  void TearDown() override {
    EventSystem::backRequested().unsubscribe(backSub);
    RenderTest::TearDown();
  }
  // A fresh event system (with its input module), made the current one.
  Object* addEventSystem() {
    Object* es = Object::create("EventSystem");
    es->addComponent<EventSystem>();
    es->addComponent<InputModule>();
    systems.push_back(es);
    return es;
  }
  bool uiHeld() const {
    const PointerEventData* d = EventSystem::current()->pointer(0);
    return d && d->held;
  }

  Object* target = nullptr;
  std::vector<Object*> systems;
  Lines log;
  int backs = 0;
  int backSub = 0;
};

TEST_F(InputSequencesTest, CoreAndUiAgreeFrameByFrame) {
  const Case cases[] = {
      {"focus lost with the mouse held",
       {{{kMouseDown}, true, {"down"}}, {{focusLost()}, false, {"up"}}, {{kMouseUp}, false, {}}}},
      {"focus lost with a finger held",
       {{{finger(SDL_FINGERDOWN, 7)}, true, {"down"}}, {{focusLost()}, false, {"up"}},
        {{finger(SDL_FINGERUP, 7)}, false, {}}}},
      {"lift and press in one frame stay a hold",
       {{{kMouseDown}, true, {"down"}}, {{kMouseUp, kMouseDown}, true, {"up", "click", "down"}},
        {{kMouseUp}, false, {"up", "click"}}}},
      {"Space during a mouse hold",
       {{{kMouseDown}, true, {"down"}}, {{kSpaceDown}, true, {}}, {{kSpaceUp}, true, {}},
        {{kMouseUp}, false, {"up", "click"}}}},
      {"mouse during a Space hold, Space lifted first",
       {{{kSpaceDown}, true, {"down"}}, {{kMouseDown}, true, {}}, {{kSpaceUp}, true, {}},
        {{kMouseUp}, false, {"up", "click"}}}},
      {"two event systems: one tap, one click",
       {{{kMouseDown, kMouseUp}, false, {"down", "up", "click"}}}, true},
      {"Escape with nothing selected is a back request",
       {{{key(SDL_KEYDOWN, SDLK_ESCAPE)}, false, {}, 1}, {{key(SDL_KEYUP, SDLK_ESCAPE)}, false, {}, 0}}},
      {"Escape reaches a selected control that takes cancel", {{{key(SDL_KEYDOWN, SDLK_ESCAPE)}, false, {"cancel"}, 0}},
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case ends with nothing held; it starts with new event systems.
    for (Object* es : systems) es->destroy();
    systems.clear();
    addEventSystem();
    if (c.secondEventSystem) addEventSystem();
    session_->frame();
    if (c.selectReceiver) EventSystem::current()->setSelectedGameObject(target);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& s = c.steps[i];
      log.clear();
      backs = 0;
      for (SDL_Event e : s.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      session_->frame();
      EXPECT_EQ(Input::pointerHeld(0), s.held);
      EXPECT_EQ(uiHeld(), s.held);
      EXPECT_EQ(log, s.ui);
      EXPECT_EQ(backs, s.backs);
    }
  }
}

// Fed straight into the core: a press of a held pointer first releases it.
TEST_F(InputSequencesTest, APressOfAHeldPointerReleasesItFirst) {
  Input::feedPointerDown(0, {100, 200});
  session_->frame();
  log.clear();
  Input::feedPointerDown(0, {120, 220});
  Input::feedPointerUp(3, {0, 0});  // never pressed: nothing to release
  session_->frame();
  EXPECT_TRUE(Input::pointerDown(0));
  EXPECT_TRUE(Input::pointerUp(0));
  EXPECT_TRUE(Input::pointerHeld(0));
  EXPECT_FALSE(Input::pointerUp(3));
  ASSERT_EQ(Input::pointerEvents().size(), 2u);
  EXPECT_EQ(Input::pointerEvents()[0].kind, PointerEvent::Up);
  EXPECT_EQ(Input::pointerEvents()[1].kind, PointerEvent::Down);
  EXPECT_EQ(log, (Lines{"up", "click", "down"}));
  EXPECT_TRUE(uiHeld());
}

}  // namespace

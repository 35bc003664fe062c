// What the bot sees and how its finger lands: buttons found by window and element name and tapped at
// their centre only when the ray cast finds them there, a free spot for the touchpad, and the blow's
// landing foretold from the wind-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/finger.hpp"
#include "app/autoplay/swing_watch.hpp"
#include "app/autoplay/ui_sight.hpp"
#include "di/signal_bus.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui.hpp"
#include "simple_ui/abstracts/named_ui_element.hpp"
#include "simple_ui/e_window_layer.hpp"
#include "simple_ui/abstracts/window.hpp"
#include "simple_ui/register.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/window_signals.hpp"

namespace {

using namespace engine;
using namespace engine::ui;
using app::autoplay::Finger;
using app::autoplay::SwingWatch;
using app::autoplay::UiSight;
using simple_ui::EWindowLayer;
using simple_ui::abstracts::IUiElement;

// Stands for an open window with a fixed name and a fixed list of elements. The list is copied in
// when the window is made and the pointers in it are not owned, so the objects behind them must
// outlive their use.
class ShownWindow : public simple_ui::abstracts::IWindow {
 public:
  ShownWindow(std::string name, std::vector<IUiElement*> elements) : _name(std::move(name)), _elements(std::move(elements)) {}
  const std::string& Name() const override { return _name; }
  void SetState(const simple_ui::abstracts::UiWindowState&) override {}
  void Back() override {}
  std::vector<IUiElement*> GetUiElements() override { return _elements; }

 private:
  std::string _name;
  std::vector<IUiElement*> _elements;
};

// Hears presses, like the touchpad.
class Pad : public Component, public IPointerDownHandler {
 public:
  void onPointerDown(PointerEventData&) override {}
};

// Runs the sight against a real canvas, event system and signal bus, so hits and clicks go through
// the same ray cast a player's finger would meet. A button has to be made before open() is called,
// because the window gets a copy of the elements gathered so far.
class SightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    simple_ui::registerSimpleUiTypes();
    EngineConfig cfg;
    cfg.seed = 3;
    cfg.assets = BULWARK_TEST_ASSETS;
    engine_ = std::make_unique<Engine>(cfg);
    canvas = Object::createWith<RectTransform>("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<CanvasScaler>();
    canvas->addComponent<GraphicRaycaster>();
    canvas->getComponent<Canvas>()->refreshLayout();
    Object* es = Object::create("EventSystem");
    es->addComponent<EventSystem>();
    es->addComponent<InputModule>();
    bus = std::make_shared<di::SignalBus>();
    // open() fires the signal under this same Local id, and that is how the sight comes to know
    // the active window.
    bus->declareSignal<simple_ui::signals::SignalActiveWindow>(EWindowLayer::Local);
    sight = std::make_unique<UiSight>(bus);
  }
  // The sight goes while the engine still stands, and the log echo that SetUp turned off is
  // restored last.
  void TearDown() override {
    sight.reset();
    engine_.reset();
    log::setEcho(true);
  }
  // Adds a picture under the canvas. Later siblings are drawn over earlier ones, so the order of
  // the calls decides which box a press meets.
  Object* box(const std::string& name, Vec2 pos, Vec2 size) {
    Object* o = Object::createWith<RectTransform>(name, &canvas->transform());
    rectOf(*o)->setSizeDelta(size);
    rectOf(*o)->setAnchoredPosition(pos);
    o->addComponent<Image>();
    return o;
  }
  // The name is carried by the object and the element is noted in the list for the next open();
  // the button component itself is returned so that a test can listen to its clicks.
  simple_ui::selectables::CustomButton& button(const std::string& name, Vec2 pos) {
    Object* o = box(name, pos, {300, 160});
    elements.push_back(&o->addComponent<simple_ui::abstracts::NamedUiElement>());
    return o->addComponent<simple_ui::selectables::CustomButton>();
  }
  // The fixture keeps every window it has fired, so one stays alive even if no listener takes
  // ownership of it.
  void open(const std::string& window) {
    windows.push_back(std::make_shared<ShownWindow>(window, elements));
    bus->fire(simple_ui::signals::SignalActiveWindow{windows.back()}, EWindowLayer::Local);
  }
  // Corners 0 and 2 lie diagonally opposite, so half their sum is the middle of the rectangle,
  // then turned into the screen coordinates ButtonCentre answers in.
  static Vec2 centreOf(Object* o) {
    auto c = rectOf(*o)->worldCorners();
    return worldToScreen((c[0] + c[2]) * 0.5f);
  }

  std::unique_ptr<Engine> engine_;
  Object* canvas = nullptr;
  std::shared_ptr<di::SignalBus> bus;
  std::unique_ptr<UiSight> sight;
  std::vector<IUiElement*> elements;
  std::vector<std::shared_ptr<ShownWindow>> windows;
};

TEST_F(SightTest, AButtonIsTappedAtItsCentreOnlyWhenTheRayCastFindsItThere) {
  auto& next = button("NextLevel", {120, -300});
  int clicks = 0;
  next.onClick().addListener([&] { ++clicks; });
  Object* veil = box("Veil", {0, 0}, {2000, 4000});  // drawn over the button: a press lands on the veil
  open("LevelComplete");
  EXPECT_EQ(sight->ActiveWindow(), "LevelComplete");

  EXPECT_FALSE(sight->ButtonCentre("LevelComplete", "NextLevel")) << "covered";
  // With the veil gone, the next two refusals can only come from the wrong window name and the
  // unknown element name.
  veil->setActive(false);
  EXPECT_FALSE(sight->ButtonCentre("GameOver", "NextLevel")) << "not the open window";
  EXPECT_FALSE(sight->ButtonCentre("LevelComplete", "Restart")) << "no such element";
  auto at = sight->ButtonCentre("LevelComplete", "NextLevel");
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, centreOf(&next.object()).x, 0.5f);
  EXPECT_NEAR(at->y, centreOf(&next.object()).y, 0.5f);

  Finger finger;
  // The press and the lift are given a frame each, so that the input module sees them as two
  // separate changes.
  finger.Press(*at);
  engine_->runFrame();
  EXPECT_EQ(clicks, 0) << "a click needs the lift";
  finger.Release();
  engine_->runFrame();
  EXPECT_EQ(clicks, 1);
  next.object().setActive(false);
  EXPECT_FALSE(sight->ButtonCentre("LevelComplete", "NextLevel")) << "hidden";
}

// The pad fills the canvas and the button is made after it, so it lies on top. A free spot must
// therefore be a point where the pad itself is the first thing hit.
TEST_F(SightTest, TheTouchpadIsPressedWhereNoControlLies) {
  EXPECT_FALSE(sight->FreeSpot()) << "nothing on the screen to press";
  Object* pad = box("Touchpad", {0, 0}, {2000, 4000});
  EXPECT_FALSE(sight->FreeSpot()) << "a picture that hears no finger";
  pad->addComponent<Pad>();
  auto& start = button("StartToPlay", {0, -480});  // right where a thumb rests first
  open("GetType");
  auto spot = sight->FreeSpot();
  ASSERT_TRUE(spot);
  PointerEventData data;
  // The spot is checked with an independent ray cast: the front hit has to be the pad, not merely
  // some hit further down.
  data.position = *spot;
  std::vector<RaycastResult> hits;
  EventSystem::current()->raycastAll(data, hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().object, pad);
  EXPECT_TRUE(sight->ButtonCentre("GetType", "StartToPlay"));
  (void)start;
}

// Here the bus never has the active window signal declared. The sight must still be constructed
// and answer with an empty name and no button instead of throwing.
TEST(UiSightWithoutWindows, AScenesWithoutALocalLayerShowsNoWindow) {
  log::setEcho(false);
  Engine eng;
  UiSight sight(std::make_shared<di::SignalBus>());
  EXPECT_EQ(sight.ActiveWindow(), "");
  EXPECT_FALSE(sight.ButtonCentre("GetType", "StartToPlay"));
  log::setEcho(true);
}

// The game slows the swing the frame after its wind-up and restores the pace when the hold ends; the
// watch, judging from the clip's event times and the pace it sees, foretells the landing to a frame.
TEST(SwingWatchTest, TheBlowIsForetoldFromTheWindUpToWithinAFrame) {
  struct Case {
    const char* controller;
    int attack;
    // The AttackSpeed set during the hold; 1 means the swing is not slowed at all.
    float holdPace;
  };
  const Case cases[] = {{"anim/controllers/Swordsman", 0, 0.2f}, {"anim/controllers/Swordsman", 3, 0.2f},
                        {"anim/controllers/Brute", 1, 0.15f},    {"anim/controllers/Brute", 2, 0.15f},
                        {"anim/controllers/Swordsman", 1, 1.f}};
  log::setEcho(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.controller) + " attack " + std::to_string(c.attack));
    EngineConfig cfg;
    cfg.seed = 1;
    cfg.assets = BULWARK_TEST_ASSETS;
    Engine eng(cfg);
    anim::registerAnimTypes();
    Object* enemy = Object::create("Enemy");
    auto& animator = enemy->addComponent<anim::Animator>();
    animator.setController(assets().load<anim::AnimatorController>(c.controller));
    SwingWatch watch;
    // windUpFrame doubles as a small state: -1 before the wind-up, then the frame it fired in, -2
    // once the hold has ended, and -3 after the pace has been restored.
    int64_t frame = 0, windUpFrame = -1;
    std::optional<double> landed;
    std::vector<double> foretold;
    anim::Animator::anyEventFired().subscribe([&](const anim::FiredClipEvent& e) {
      if (e.name == SwingWatch::WIND_UP) windUpFrame = frame;
      if (e.name == SwingWatch::HOLD_END) windUpFrame = -2;  // pace back to normal next frame
      if (e.name == SwingWatch::BLOW && !landed) landed = Time::time();
    });
    // The estimate is turned into an absolute time before it is stored, so guesses from different
    // frames can all be compared with the one landing time. Nothing is stored after the landing.
    eng.loop().add(Phase::Input, -50, [&] {
      watch.SetFrame(++frame);
      if (auto s = watch.SecondsToBlow(Time::time()); s && !landed) foretold.push_back(Time::time() + *s);
    });
    eng.loop().add(Phase::Tick, 0, [&] {  // the game's enemy states, a frame behind the clip events
      // A wind-up heard in frame 10 changes the pace in the tick of frame 11, so the watch has to
      // cope with a pace that changes under it.
      if (windUpFrame >= 0 && frame == windUpFrame + 1) animator.setFloat("AttackSpeed", c.holdPace);
      if (windUpFrame == -2) {
        animator.setFloat("AttackSpeed", 1.f);
        windUpFrame = -3;
      }
    });
    animator.setInteger("AttackValue", c.attack);
    animator.setInteger("Stage", 2);
    ASSERT_TRUE(eng.runUntil([&] { return landed.has_value(); }, 240));
    ASSERT_FALSE(foretold.empty());
    // Each stored guess is held to the tolerance, the earliest as well as the last, so a forecast
    // that only settles near the end fails.
    for (double t : foretold) EXPECT_NEAR(t, *landed, 1.0 / 60.0 + 1e-6);
    // One more frame lets the watch be asked again after the blow was fired.
    eng.runFrame();
    EXPECT_TRUE(watch.BlowLanded());
    EXPECT_LT(*watch.SecondsToBlow(Time::time()), 0.0) << "a landed blow lies behind";
    // BLOW_MEMORY is in seconds, so it is turned into frames at 60 a second; the two extra frames
    // cover the fraction lost in the cast and the edge itself.
    eng.runFrames(static_cast<int>(SwingWatch::BLOW_MEMORY * 60) + 2);
    EXPECT_FALSE(watch.Watching()) << "forgotten a while after";
  }
  log::setEcho(true);
}

}  // namespace

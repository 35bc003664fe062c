// The consent pop-up and the focus space in a scene layer, clicked through the event system.
#include "di/context.hpp"
#include "engine/core/input.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/raycaster.hpp"
#include "engine/ui/rect_transform.hpp"
#include "flow_fixture.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/focus/focus.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "simple_ui/window_state.hpp"

namespace flow_test {
namespace {

using namespace runtime::game::ui::windows;
using engine::Object;
using simple_ui::EWindowLayer;

// Puts the consent pop-up and the focus backdrop on a real canvas and works them with fed pointer
// and key input, so raycasting, selection and fades all take part. SetUp builds the canvas, the
// event system and a full-screen button behind everything, then runs a local context whose parent
// is the project container and resolves the two controllers from it. Tests open windows through
// the controllers or the local signal bus, step frames to let fades finish, and read the views.
// behindClicks shows whether a tap got through to the game layer.
class ScreensTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    canvas = Object::createWith<engine::ui::RectTransform>("GameCanvas");
    canvas->addComponent<engine::ui::Canvas>();
    canvas->addComponent<engine::ui::CanvasScaler>();
    canvas->addComponent<engine::ui::GraphicRaycaster>();
    canvas->getComponent<engine::ui::Canvas>()->refreshLayout();
    Object* es = Object::create("EventSystem");
    es->addComponent<engine::ui::EventSystem>();
    es->addComponent<engine::ui::InputModule>();
    // The game layer behind the pop-up: a full-screen button that must not take the pop-up's clicks.
    behind = Object::createWith<engine::ui::RectTransform>("Behind", &canvas->transform());
    // Anchors at the two opposite corners with a zero size delta stretch the button over the whole
    // canvas, so a tap that gets past the pop-up lands on it wherever it falls.
    engine::ui::rectOf(*behind)->setAnchorMin({0, 0});
    engine::ui::rectOf(*behind)->setAnchorMax({1, 1});
    engine::ui::rectOf(*behind)->setSizeDelta({0, 0});
    behind->addComponent<engine::ui::Image>();
    behind->addComponent<simple_ui::selectables::CustomButton>().onClick().addListener([this] { ++behindClicks; });

    // Bindings not found locally can come from the project container, whose address is passed
    // here; the local context must therefore be gone before the project's.
    local_ = std::make_unique<di::Context>(&project_->container());
    engine::Transform* parent = &canvas->transform();
    local_->addInstaller([parent](di::Container& c) {
      di::installSignalBus(c);
      simple_ui::SimpleUiInstaller(EWindowLayer::Local).install(c);
      simple_ui::UiBindExtensions::BindUiView<ConsentPopUpViewController, ConsentPopUpTarget>(c, "ui/ConsentPopUp",
                                                                                              parent, false);
      c.bindInterfacesAndSelfTo<ConsentWindow>().asSingle();
      simple_ui::UiBindExtensions::BindUiView<FocusViewController, FocusView>(c, "ui/FocusView", parent, false);
    });
    // The installers above take effect in this call, so the bus and the controllers can be
    // resolved only after it.
    local_->run();
    localBus = local_->container().resolve<di::SignalBus>();
    consent = local_->container().resolve<ConsentPopUpViewController>();
    focus = local_->container().resolve<FocusViewController>();
    frames(1);
  }
  void TearDown() override {
    // Shared pointers into the local container are let go first, then the context itself, and only
    // then does the base fixture take down the project it hangs from.
    consent.reset();
    focus.reset();
    localBus.reset();
    local_.reset();
    FlowTest::TearDown();
  }
  // Taps the object at its transform position, projected to the screen. Press and release are fed
  // in separate frames so that the event system sees both, which makes each click cost 2 frames;
  // tests that tap during a fade depend on that.
  void click(Object& o) {
    engine::Vec2 at = engine::ui::worldToScreen(o.transform().position());
    // Setting FLOW_DEBUG prints what lies under the point in raycast order, which helps when a
    // click lands on the wrong object. The click itself is the same either way.
    if (getenv("FLOW_DEBUG")) {
      engine::ui::PointerEventData d;
      d.position = at;
      std::vector<engine::ui::RaycastResult> hits;
      engine::ui::EventSystem::current()->raycastAll(d, hits);
      fprintf(stderr, "click %s at %.1f %.1f:", o.name().c_str(), at.x, at.y);
      for (auto& h : hits) fprintf(stderr, " %s(%d)", h.object ? h.object->name().c_str() : "?", h.sortIndex);
      fprintf(stderr, "\n");
    }
    engine::Input::feedPointerDown(0, at);
    frames(1);
    engine::Input::feedPointerUp(0, at);
    frames(1);
  }
  ConsentPopUpTarget& popUp() { return *consent->GetView(); }
  std::string currentWindow() { return local_->container().resolve<simple_ui::IWindowState>()->CurrentWindowName(); }

  Object* canvas = nullptr;
  Object* behind = nullptr;
  // Never reset within a test, so a check for 0 covers every tap made so far.
  int behindClicks = 0;
  std::unique_ptr<di::Context> local_;
  std::shared_ptr<di::SignalBus> localBus;
  std::shared_ptr<ConsentPopUpViewController> consent;
  std::shared_ptr<FocusViewController> focus;
};

TEST_F(ScreensTest, ConsentAnswersOnceAfterItsFadeAndRefusesBackUntilThen) {
  // The second pass opens the same pop-up again, so state left from the first answer would show up
  // here.
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    std::vector<bool> answers;
    UiExtensions::OpenQuestionPopUp(*localBus, "Drop your progress?", [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(popUp().Title->text(), "Drop your progress?");
    EXPECT_TRUE(popUp().object().activeInHierarchy());
    frames(40);  // faded in and settled: the pointer blocker is gone, No is selected
    EXPECT_FALSE(popUp().blockMouse->activeSelf());
    EXPECT_EQ(engine::ui::EventSystem::current()->currentSelectedGameObject(), &popUp().No->object());

    // The back signal goes straight to the local layer, the same one the window was installed in,
    // and the pop-up must stay open because no answer has been given.
    simple_ui::signals::SignalExtensions::BackWindow(*localBus, EWindowLayer::Local);
    frames(1);
    EXPECT_TRUE(popUp().object().activeInHierarchy()) << "back refused before the answer";

    click(answer ? popUp().Yes->object() : popUp().No->object());
    // Two clicks take 4 frames and the fade-out takes 12, so the second tap falls inside the fade
    // and the answer list must still be empty after it. The 15 frames that follow bring it to 19,
    // past the end.
    click(answer ? popUp().Yes->object() : popUp().No->object());  // a second tap during the fade
    EXPECT_TRUE(answers.empty()) << "only after the 0.2 s fade-out";
    frames(15);
    // Comparing the whole list checks the value and the count together: two taps must give one
    // answer.
    EXPECT_EQ(answers, std::vector<bool>{answer});
    EXPECT_FALSE(popUp().object().activeInHierarchy()) << "closed itself";
    EXPECT_EQ(behindClicks, 0) << "the game behind never heard the taps";
  }
}

TEST_F(ScreensTest, ConsentNavigationStaysInsideThePopUp) {
  UiExtensions::OpenQuestionPopUp(*localBus, "Sure?", [](bool) {});
  frames(40);
  auto* es = engine::ui::EventSystem::current();
  ASSERT_EQ(es->currentSelectedGameObject(), &popUp().No->object());
  // The keys push in all four directions, and after each one the selection must be Yes or No.
  // Losing the selection fails too, as a null matches neither button; the message then prints
  // "none".
  for (engine::Key k : {engine::Key::Left, engine::Key::Down, engine::Key::Up, engine::Key::Right, engine::Key::Left}) {
    engine::Input::feedKeyDown(k);
    frames(1);
    engine::Input::feedKeyUp(k);
    frames(1);
    Object* sel = es->currentSelectedGameObject();
    EXPECT_TRUE(sel == &popUp().No->object() || sel == &popUp().Yes->object()) << (sel ? sel->name() : "none");
  }
}

TEST_F(ScreensTest, FocusLiftsObjectsAboveTheBackdropAndIgnoresMisuse) {
  FocusView& view = *focus->GetView();
  Object* a = Object::createWith<engine::ui::RectTransform>("LiftA", &canvas->transform());
  Object* b = Object::createWith<engine::ui::RectTransform>("LiftB", &canvas->transform());
  int faded = 0;
  // Neither object has a canvas of its own yet. Focus adds one to lift it, with sorting orders
  // rising in the order of the calls: 2 for the first, 3 for the second.
  focus->Focus(*a, [&] { ++faded; });
  focus->Focus(*b, [&] { ++faded; });  // already showing: no second callback
  EXPECT_TRUE(view.canvas->object().activeSelf());
  EXPECT_EQ(a->getComponent<engine::ui::Canvas>()->sortingOrder, 2);
  EXPECT_EQ(b->getComponent<engine::ui::Canvas>()->sortingOrder, 3);
  frames(15);
  // Waits out the fade, then counts: a's callback ran, and b's was dropped because the backdrop
  // was already up.
  EXPECT_EQ(faded, 1);
  EXPECT_NEAR(view.image->color.a, 0.75f, 1e-4f);

  // Cleared so that the warning looked for below can only come from the repeated Focus call.
  logs.clear();
  focus->Focus(*a, {});  // double focus: ignored, never a second canvas
  EXPECT_EQ(a->getComponents<engine::ui::Canvas>().size(), 1u);
  EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, "[FocusViewController] Already in focus"));

  // Takes away the canvas that Focus added, while the backdrop stays up because b is still lifted.
  focus->Unfocus(*a);
  frames(15);
  EXPECT_TRUE(view.canvas->object().activeSelf()) << "b keeps the backdrop";
  EXPECT_EQ(a->getComponent<engine::ui::Canvas>(), nullptr);
  // b is destroyed while still in focus, so the controller is left with an entry whose object is
  // gone; UnfocusAll below has to cope with it and bring the count to 0.
  b->destroy();
  frames(1);
  // A second Unfocus on the same object only logs a warning. Its text differs from the
  // double-focus one, so the log needs no clearing in between.
  focus->Unfocus(*a);  // not in focus any more
  EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, "[FocusViewController] Not in focus"));
  focus->UnfocusAll();  // b went elsewhere: nothing left, the backdrop goes
  frames(15);
  EXPECT_EQ(focus->InFocusCount(), 0u);
  EXPECT_GE(focus->IndexOrder(), 1);
}

TEST_F(ScreensTest, AFocusedControlTakesTheClicksTheBackdropWould) {
  Object* button = Object::createWith<engine::ui::RectTransform>("Lifted", &canvas->transform());
  engine::ui::rectOf(*button)->setSizeDelta({300, 150});
  button->addComponent<engine::ui::Image>();
  int clicks = 0;
  button->addComponent<simple_ui::selectables::CustomButton>().onClick().addListener([&] { ++clicks; });
  // The backdrop lies over the game: without focus the button is covered.
  focus->Focus(*behind, {});  // lift something else first so the backdrop is up
  frames(15);
  // Both clicks aim at the same button in the same place, so the difference between 0 and 1 comes
  // from the lift alone.
  click(*button);
  EXPECT_EQ(clicks, 0) << "the backdrop swallows it";
  // Lifted after behind, the button gets the higher sorting order, 3 against 2, which puts it
  // above the backdrop and above the full-screen button as well.
  focus->Focus(*button, {});
  frames(1);
  click(*button);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace flow_test

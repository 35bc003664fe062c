// The window layer's back stack: ordinary windows, pop-ups, markers, signals and layers.
#include <algorithm>
#include <map>

#include "engine/core/input.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "simple_ui/windows_controller.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::signals;

using W1 = TestWindow<1>;
using W2 = TestWindow<2>;
using P1 = TestWindow<3, IPopUp>;
using P2 = TestWindow<4, IPopUp>;
using PN = TestWindow<5, IPopUp, INoneHidden>;  // a pop-up that stays visible under another
using WN = TestWindow<6, INoneHidden>;          // an ordinary window that stays visible

// Binds one window with its view and controller. N must match the number inside W, because
// TestWindow<N> asks for TestController<N> in AddControllers, and nothing here checks that the two
// agree. For N = 3 the view path becomes "ui/test/View3".
template <int N, class W>
void bindWindow(di::Container& c, Transform* parent) {
  UiBindExtensions::BindUiView<TestController<N>, TestView<N>>(c, tagged("ui/test/View", N), parent, false);
  c.bindInterfacesAndSelfTo<W>().asSingle();
}

// Runs one Local layer holding all six test windows. Tests drive it with short op names through
// run(), then compare the controllers' states, the stack in `windows`, the signals in `heard` and
// the shared journal.
class WindowsTest : public SuiTest {
 protected:
  // Table tests call TearDown() and SetUp() again for each case on the same fixture object, so
  // this has to reset `heard` and reassign every pointer. References taken before a rebuild must
  // not be used after it.
  void SetUp() override {
    SuiTest::SetUp();
    heard.clear();
    Transform* parent = &canvas->transform();
    // context() runs the installer and starts the context before it returns, so the bus and the
    // windows controller can be resolved straight afterwards.
    layer = &context([parent](di::Container& c) {
      di::installSignalBus(c);
      SimpleUiInstaller(EWindowLayer::Local).install(c);
      bindWindow<1, W1>(c, parent);
      bindWindow<2, W2>(c, parent);
      bindWindow<3, P1>(c, parent);
      bindWindow<4, P2>(c, parent);
      bindWindow<5, PN>(c, parent);
      bindWindow<6, WN>(c, parent);
    });
    bus = layer->container().resolve<di::SignalBus>();
    windows = layer->container().resolve<WindowsController>();
    // The three subscriptions write to one list, so a test can check the order across signal types
    // and not just within one. Entries use the window's own Name(): opening P1, which is
    // TestWindow<3>, is recorded as "active W3".
    bus->subscribe<SignalActiveWindow>([this](const SignalActiveWindow& s) { heard.push_back("active " + s.Window->Name()); },
                                       EWindowLayer::Local);
    bus->subscribe<SignalFocusWindow>([this](const SignalFocusWindow& s) { heard.push_back("focus " + s.Window->Name()); },
                                      EWindowLayer::Local);
    bus->subscribe<SignalCloseWindow>([this](const SignalCloseWindow& s) { heard.push_back("close " + s.Window->Name()); },
                                      EWindowLayer::Local);
  }

  template <class W>
  IUiController& controllerOf() {
    // Dereferences the controller without a null check, so AddControllers must already have run
    // for W. That includes windows no op has opened, because state() reads all six controllers
    // each time.
    return *layer->container().resolve<W>()->controller;
  }
  // "AF" active and focused, "A-" visible without focus, "--" hidden.
  std::string state(const std::string& name) {
    // Built on every call, because each SetUp() creates new controllers and a static map would
    // keep pointers to the old ones.
    std::map<std::string, IUiController*> byName = {
        {"W1", &controllerOf<W1>()}, {"W2", &controllerOf<W2>()}, {"P1", &controllerOf<P1>()},
        {"P2", &controllerOf<P2>()}, {"PN", &controllerOf<PN>()}, {"WN", &controllerOf<WN>()}};
    IUiController* c = byName.at(name);
    // The first character is visibility and the second is focus. Other tests index the second one
    // directly, so keep the result two characters long.
    return std::string(c->IsActive() ? "A" : "-") + (c->InFocus() ? "F" : "-");
  }
  // Takes "back", "root" or a test alias, and anything else makes types.at() throw. Aliases differ
  // from window names for the marked windows: "P1" opens the window whose Name() is "W3".
  void run(const std::string& op) {
    if (op == "back") return SignalExtensions::BackWindow(*bus, EWindowLayer::Local);
    if (op == "root") return bus->fire(SignalOpenRootWindow{}, EWindowLayer::Local);
    // Can be static, unlike the map in state(), because type indexes do not change when the
    // fixture is rebuilt.
    static const std::map<std::string, std::type_index> types = {
        {"W1", typeid(W1)}, {"W2", typeid(W2)}, {"P1", typeid(P1)},
        {"P2", typeid(P2)}, {"PN", typeid(PN)}, {"WN", typeid(WN)}};
    SignalExtensions::OpenWindow(*bus, types.at(op), EWindowLayer::Local);
  }

  // Owned by contexts_, so it dangles after TearDown() until SetUp() assigns it again.
  di::Context* layer = nullptr;
  std::shared_ptr<di::SignalBus> bus;
  std::shared_ptr<WindowsController> windows;
  std::vector<std::string> heard;
};

struct StackCase {
  const char* name;
  std::vector<std::string> ops;
  // Only the windows listed here are compared; the others may be in any state.
  std::map<std::string, std::string> expected;  // window -> state after the ops
  // Counts stack entries, not distinct windows: opening W1 twice gives 2.
  size_t stackSize;
};

// Runs each row on a fresh layer and compares the final states and stack size. In the expected
// states an ordinary window hides what it covers, a pop-up hides only a pop-up beneath it, and
// back undoes the latest opening. For example W1, P1, P2, W2, back goes from four entries to
// three: P2 regains focus, P1 stays hidden under it and W1 is visible without focus.
TEST_F(WindowsTest, BackStackSequences) {
  // The two WN rows differ only in the pop-up between the windows. With W2 directly over WN, WN
  // stays "A-"; with P1 in between, W2 hides both and WN becomes "--".
  const StackCase cases[] = {
      {"ordinary over ordinary", {"W1", "W2"}, {{"W1", "--"}, {"W2", "AF"}}, 2},
      {"back restores the window beneath", {"W1", "W2", "back"}, {{"W1", "AF"}, {"W2", "--"}}, 1},
      {"pop-up leaves the window visible", {"W1", "P1"}, {{"W1", "A-"}, {"P1", "AF"}}, 2},
      {"back from a pop-up", {"W1", "P1", "back"}, {{"W1", "AF"}, {"P1", "--"}}, 1},
      {"ordinary over a pop-up hides both", {"W1", "P1", "W2"}, {{"W1", "--"}, {"P1", "--"}, {"W2", "AF"}}, 3},
      {"back to the pop-up and its window", {"W1", "P1", "W2", "back"}, {{"W1", "A-"}, {"P1", "AF"}, {"W2", "--"}}, 2},
      {"pop-up over pop-up hides the lower", {"W1", "P1", "P2"}, {{"W1", "A-"}, {"P1", "--"}, {"P2", "AF"}}, 3},
      {"back to the lower pop-up", {"W1", "P1", "P2", "back"}, {{"W1", "A-"}, {"P1", "AF"}, {"P2", "--"}}, 2},
      {"a none-hidden pop-up stays visible", {"W1", "PN", "P2"}, {{"W1", "A-"}, {"PN", "A-"}, {"P2", "AF"}}, 3},
      {"none-hidden window stays visible", {"WN", "W2"}, {{"WN", "A-"}, {"W2", "AF"}}, 2},
      {"none-hidden window hidden by an ordinary window over pop-ups",
       {"WN", "P1", "W2"}, {{"WN", "--"}, {"P1", "--"}, {"W2", "AF"}}, 3},
      {"ordinary over two pop-ups, back", {"W1", "P1", "P2", "W2", "back"},
       {{"W1", "A-"}, {"P1", "--"}, {"P2", "AF"}, {"W2", "--"}}, 3},
      {"and back again to the first pop-up", {"W1", "P1", "P2", "W2", "back", "back"},
       {{"W1", "A-"}, {"P1", "AF"}, {"P2", "--"}}, 2},
      {"the same window twice", {"W1", "W1"}, {{"W1", "AF"}}, 2},
      {"the same window twice, one back", {"W1", "W1", "back"}, {{"W1", "AF"}}, 1},
      {"the same window twice, two backs", {"W1", "W1", "back", "back"}, {{"W1", "--"}}, 0},
      {"back on the empty stack", {"back"}, {{"W1", "--"}}, 0},
      {"root with three windows", {"W1", "W2", "P1", "root"}, {{"W1", "AF"}, {"W2", "--"}, {"P1", "--"}}, 1},
      {"root with one window", {"W1", "root"}, {{"W1", "AF"}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Discards the layer from the previous case, or on the first pass the one the test framework
    // set up, so no stack entries carry over.
    TearDown();
    SetUp();
    for (const auto& op : c.ops) run(op);
    for (const auto& [window, expected] : c.expected) EXPECT_EQ(state(window), expected) << window;
    EXPECT_EQ(windows->Windows().size(), c.stackSize);
  }
}

// Pins the order of the hooks and signals. The view's line comes before its controller's, and
// focus comes only after showing.
TEST_F(WindowsTest, OpeningShowsEachControllerThenFocusesAndSignals) {
  run("W1");
  EXPECT_EQ(journal(), (std::vector<std::string>{"V1 show", "C1 show", "C1 focus"}));
  EXPECT_EQ(heard, (std::vector<std::string>{"active W1", "focus W1"}));
  EXPECT_EQ(layer->container().resolve<WindowState>()->CurrentWindowName(), "W1");
  EXPECT_TRUE(controllerOf<W1>().GetUiElements().size() == 1);  // the hidden element is skipped
  journal().clear();
  heard.clear();
  run("P1");
  // W1 loses focus before the pop-up shows, and there is no "C1 hide" line because a pop-up leaves
  // the window beneath it visible.
  EXPECT_EQ(journal(), (std::vector<std::string>{"C1 unfocus", "V3 show", "C3 show", "C3 focus"}));
  heard.clear();
  run("back");
  // The close is announced before the window beneath becomes active and focused again.
  EXPECT_EQ(heard, (std::vector<std::string>{"close W3", "active W1", "focus W1"}));
}

TEST_F(WindowsTest, BackOnTheOnlyWindowClosesWithoutActivating) {
  run("W1");
  heard.clear();
  run("back");
  // With nothing beneath W1, the close is the only signal: no active or focus signal follows it.
  EXPECT_EQ(heard, (std::vector<std::string>{"close W1"}));
  EXPECT_TRUE(windows->Windows().empty());
  EXPECT_EQ(windows->BaseWindow()->Name(), "W1");  // the last base window is remembered
}

// Covers the two ways a window can refuse back, the INoneBack marker and a controller whose
// HasBack() returns false, against back, root and reset. In each combination both entries must
// stay and no close may be signalled.
TEST_F(WindowsTest, RefusedBackDoesNothingAndRootAndResetStop) {
  struct Case {
    const char* name;
    bool noneBack;  // else the controller refuses
    const char* op;
  };
  const Case cases[] = {{"none-back top, back", true, "back"},   {"check-back top, back", false, "back"},
                        {"none-back top, root", true, "root"},   {"check-back top, root", false, "root"},
                        {"none-back top, reset", true, "reset"}, {"check-back top, reset", false, "reset"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Transform* parent = &canvas->transform();
    using NB = TestWindow<1, INoneBack>;
    // A second context with its own bus and windows controller, needed because W1 carries the
    // INoneBack marker here. The ops below go to `b` and `wc`, not to the fixture's own bus and
    // controller.
    auto& ctx = context([parent](di::Container& k) {
      di::installSignalBus(k);
      SimpleUiInstaller(EWindowLayer::Local).install(k);
      bindWindow<1, NB>(k, parent);
      bindWindow<2, W2>(k, parent);
    });
    auto b = ctx.container().resolve<di::SignalBus>();
    auto wc = ctx.container().resolve<WindowsController>();
    // W2 goes in first so that there is an entry beneath the refusing one. The stack becomes W2,
    // W1 in the marker cases and W2, W2 in the others.
    SignalExtensions::OpenWindow<W2>(*b, EWindowLayer::Local);
    if (c.noneBack) {
      SignalExtensions::OpenWindow<NB>(*b, EWindowLayer::Local);
    } else {
      SignalExtensions::OpenWindow<W2>(*b, EWindowLayer::Local);
      // Switched off only after both openings, so the refusal affects nothing but the op under
      // test. The cast holds because TestWindow<2> fills its controller with a TestController<2>.
      std::static_pointer_cast<TestController<2>>(ctx.container().resolve<W2>()->controller)->allowBack = false;
    }
    int closed = 0;
    // Subscribed after the openings, so it counts only closes caused by the op.
    b->subscribe<SignalCloseWindow>([&](const SignalCloseWindow&) { ++closed; }, EWindowLayer::Local);
    LogCapture log;
    if (std::string(c.op) == "back") SignalExtensions::BackWindow(*b, EWindowLayer::Local);
    if (std::string(c.op) == "root") b->fire(SignalOpenRootWindow{}, EWindowLayer::Local);
    // Reset is called directly on the controller, while back and root travel over the bus.
    if (std::string(c.op) == "reset") wc->Reset();
    EXPECT_EQ(wc->Windows().size(), 2u);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(wc->Windows().back()->Name() == (c.noneBack ? "W1" : "W2"));
    if (std::string(c.op) == "reset") {
      EXPECT_TRUE(log.contains(LogLevel::Warning, "refuses back"));
    }
    EXPECT_TRUE(wc->BaseWindow() != nullptr);
  }
}

// With no refusing window in the way, Reset closes the whole stack and also clears the base
// window. Backing out of the last window, by contrast, leaves BaseWindow() set.
TEST_F(WindowsTest, ResetEmptiesTheStack) {
  run("W1");
  run("P1");
  run("W2");
  windows->Reset();
  EXPECT_TRUE(windows->Windows().empty());
  EXPECT_EQ(windows->BaseWindow(), nullptr);
  for (const char* w : {"W1", "P1", "W2"}) EXPECT_EQ(state(w), "--") << w;
}

TEST_F(WindowsTest, OpeningAnUnknownWindowWarnsAndKeepsTheStack) {
  run("W1");
  // Never bound in the container, so opening it by type must fail in the same way as opening an
  // unknown name.
  struct Other : WindowBase {
    const std::string& Name() const override { return name; }
    void AddControllers() override {}
    std::string name = "Other";
  };
  LogCapture log;
  heard.clear();
  SignalExtensions::OpenWindow(*bus, std::string("NoSuchWindow"), EWindowLayer::Local);
  SignalExtensions::OpenWindow<Other>(*bus, EWindowLayer::Local);
  // One warning for the unknown name and one for the unbound type.
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.contains("[WindowsController] Can't open window named 'NoSuchWindow'"));
  EXPECT_EQ(windows->Windows().size(), 1u);
  EXPECT_EQ(state("W1"), "AF");
  EXPECT_TRUE(heard.empty());
  // Opening by name finds the window too.
  SignalExtensions::OpenWindow(*bus, std::string("W2"), EWindowLayer::Local);
  EXPECT_EQ(state("W2"), "AF");
}

TEST_F(WindowsTest, LayersDoNotHearEachOther) {
  Transform* parent = &canvas->transform();
  // A scene layer under the project layer of this fixture's context.
  auto& scene = context(
      [parent](di::Container& c) {
        // The child context gets its own bus, and its windows controller listens on the Project
        // layer while the parent's listens on Local. The layer value then decides which of the two
        // stacks a signal changes, even when both signals are fired on the child's bus.
        di::installSignalBus(c);
        SimpleUiInstaller(EWindowLayer::Project).install(c);
        bindWindow<2, W2>(c, parent);
      },
      layer);
  auto sceneBus = scene.container().resolve<di::SignalBus>();
  auto sceneWindows = scene.container().resolve<WindowsController>();
  SignalExtensions::OpenWindow<W2>(*sceneBus, EWindowLayer::Project);
  EXPECT_EQ(sceneWindows->Windows().size(), 1u);
  EXPECT_TRUE(windows->Windows().empty());
  SignalExtensions::OpenWindow<W1>(*sceneBus, EWindowLayer::Local);  // heard by the parent's layer only
  EXPECT_EQ(windows->Windows().size(), 1u);
  EXPECT_EQ(sceneWindows->Windows().size(), 1u);
  // Only the Project stack is emptied; W1 stays open on the parent's Local stack.
  SignalExtensions::BackWindow(*sceneBus, EWindowLayer::Project);
  EXPECT_TRUE(sceneWindows->Windows().empty());
  EXPECT_EQ(windows->Windows().size(), 1u);
}

// Opens and backs fired from controller hooks wait for the one in progress, so the stack, the current
// window and the focus are right afterwards.
TEST_F(WindowsTest, SignalsFromHooksAreHandledInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> ops;
    // Only controller lines can be keys, since views write to the journal without calling the
    // hook.
    std::map<std::string, std::string> hooks;  // journal line -> op fired from it (once)
    // Holds Name() values, as `current` does, while `focused` uses the test aliases. P1 is
    // therefore "W3" in the first two and "P1" in the last.
    std::vector<std::string> stack;            // bottom first
    const char* current;
    const char* focused;  // the one controller in focus, or "" for none
  };
  // In "back from OnHide of the covered window", opening W2 hides W1, whose hook fires back. That
  // back waits until W2 is fully open and then closes W2, leaving W1. In "open then back from
  // hooks, then two backs", the hooks build W1, W3, W2 from a single op, and the two backs reduce
  // that to W1.
  const Case cases[] = {
      {"open from OnShow", {"W1"}, {{"C1 show", "W2"}}, {"W1", "W2"}, "W2", "W2"},
      {"back from OnShow", {"W1", "W2"}, {{"C2 show", "back"}}, {"W1"}, "W1", "W1"},
      {"pop-up from a focus hook", {"W1"}, {{"C1 focus", "P1"}}, {"W1", "W3"}, "W3", "P1"},
      {"back from OnHide of the covered window", {"W1", "W2"}, {{"C1 hide", "back"}}, {"W1"}, "W1", "W1"},
      {"open then back from hooks, then two backs", {"W1", "back", "back"},
       {{"C1 show", "P1"}, {"C3 show", "W2"}}, {"W1"}, "W1", "W1"},
      {"open and back chained from hooks", {"W1"}, {{"C1 show", "W2"}, {"C2 show", "back"}}, {"W1"}, "W1", "W1"},
      {"back from OnShow of a pop-up, twice", {"W1", "W2", "P1"}, {{"C3 show", "back"}, {"C2 focus", "back"}},
       {"W1"}, "W1", "W1"},
  };
  const std::map<std::string, std::string> names = {{"W1", "W1"}, {"W2", "W2"}, {"P1", "W3"}, {"P2", "W4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A working copy, because each hook is removed as it fires and the case table is const.
    auto pending = c.hooks;
    controllerHook() = [&](const std::string& line) {
      auto it = pending.find(line);
      if (it == pending.end()) return;
      // Copied out before the erase, which invalidates the iterator. The entry goes before run()
      // because the op can write more journal lines and enter this hook again.
      std::string op = it->second;
      pending.erase(it);
      run(op);
    };
    for (const auto& op : c.ops) run(op);
    // The hook captures the local `pending` by reference, so it must be removed before this pass
    // ends.
    controllerHook() = nullptr;
    // Shows that every planned hook really fired; otherwise a case could pass without testing any
    // nesting.
    EXPECT_TRUE(pending.empty());
    std::vector<std::string> stack;
    for (auto& w : windows->Windows()) stack.push_back(w->Name());
    EXPECT_EQ(stack, c.stack);
    EXPECT_EQ(layer->container().resolve<WindowState>()->CurrentWindowName(), c.current);
    std::vector<std::string> focused;
    for (const char* w : {"W1", "W2", "P1", "P2"})
      if (state(w)[1] == 'F') focused.push_back(w);
    EXPECT_EQ(focused, std::vector<std::string>{c.focused});
    // Exactly the windows on the stack are visible.
    for (const char* w : {"W1", "W2", "P1", "P2"}) {
      // Windows on the stack are not compared, since one may rightly be hidden: in the first case
      // W1 is on the stack under W2 and reads "--".
      bool onStack = std::find(stack.begin(), stack.end(), names.at(w)) != stack.end();
      if (!onStack) {
        EXPECT_EQ(state(w), "--") << w;
      }
    }
  }
}

// Stands for a control that handles cancel itself, and counts the calls so a test can tell who
// received the key.
class CancelTaker : public Component, public ICancelHandler {
 public:
  int cancels = 0;
  void onCancel(BaseEventData&) override { ++cancels; }
};

// Escape (a pad's east button, a phone's back key) backs the local layer's top window unless a
// selected control takes the cancel; the window's own refusals still hold.
TEST_F(WindowsTest, EscapeBacksTheTopWindowUnlessASelectedControlTakesIt) {
  struct Case {
    const char* name;
    std::vector<std::string> ops;
    bool selectCancelTaker;
    bool refuse;  // W2's controller refuses back
    size_t stackAfter;
  };
  // Two windows are open before Escape, so a stack of 1 means the top one closed. A stack of 2
  // means the cancel was taken by the control or refused by W2.
  const Case cases[] = {
      {"nothing selected", {"W1", "W2"}, false, false, 1},
      {"a selected control takes cancel", {"W1", "W2"}, true, false, 2},
      {"the top window refuses back", {"W1", "W2"}, false, true, 2},
      {"a pop-up closes", {"W1", "P1"}, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The shared fixture adds only the EventSystem, so each rebuilt case needs its own InputModule
    // for the key press.
    events->object().addComponent<InputModule>();
    for (const auto& op : c.ops) run(op);
    std::static_pointer_cast<TestController<2>>(layer->container().resolve<W2>()->controller)->allowBack = !c.refuse;
    // Created in every case, selected or not, so that an unselected control can be shown to
    // receive no cancel. It sits on the canvas, outside any window.
    Object* control = Object::createWith<RectTransform>("Control", &canvas->transform());
    auto& taker = control->addComponent<CancelTaker>();
    if (c.selectCancelTaker) events->setSelectedGameObject(control);
    // Only feeds the key; the frame that follows is what acts on it.
    Input::feedKeyDown(Key::Escape);
    engine_->runFrame();
    EXPECT_EQ(windows->Windows().size(), c.stackAfter);
    EXPECT_EQ(taker.cancels, c.selectCancelTaker ? 1 : 0);
  }
}

// Keyboard and pad moves stay among the controls of the layer's top window: from a pop-up they never
// reach the window beneath it.
TEST_F(WindowsTest, NavigationStaysInTheTopWindow) {
  run("W1");
  run("P1");
  // Places the button under the controller's view object, which makes it part of that window.
  // Returning the Selectable base lets the engine's button and the custom one go through the same
  // checks.
  auto button = [](IUiController& c, Vec2 at, bool custom) -> Selectable* {
    Object* o = Object::createWith<RectTransform>("Button", &c.ViewObject()->transform());
    rectOf(*o)->setSizeDelta({100, 100});
    rectOf(*o)->setAnchoredPosition(at);
    o->addComponent<Image>();
    if (custom) return &o->addComponent<selectables::CustomButton>();
    return &o->addComponent<Button>();
  };
  // Both passes share one fixture without a rebuild, so each must end as it began, with P1 open
  // over W1 and its buttons destroyed.
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom button" : "engine button");
    // Lies 400 units below `popUp`, which makes it the obvious target for a downward move if the
    // search were not limited to the top window.
    Selectable* under = button(controllerOf<W1>(), {0, -400}, custom);
    Selectable* popUp = button(controllerOf<P1>(), {0, 0}, custom);
    Selectable* popUpAbove = button(controllerOf<P1>(), {0, 400}, custom);
    under->navigation.mode = NavigationMode::Explicit;
    popUp->navigation.mode = NavigationMode::Explicit;
    popUp->navigation.selectOnDown = under;  // an explicit target outside the pop-up is refused too
    popUp->navigation.selectOnUp = popUpAbove;
    popUp->select();
    events->sendMove(MoveDirection::Down);
    EXPECT_EQ(events->currentSelectedGameObject(), &popUp->object());
    // A move inside the pop-up still works, so the refusal above is not just navigation being
    // dead.
    events->sendMove(MoveDirection::Up);
    EXPECT_EQ(events->currentSelectedGameObject(), &popUpAbove->object());
    popUp->navigation.mode = NavigationMode::Automatic;
    // Selected again because the upward move left the selection on `popUpAbove`.
    popUp->select();
    events->sendMove(MoveDirection::Down);  // the automatic search skips the window beneath
    EXPECT_EQ(events->currentSelectedGameObject(), &popUp->object());
    // Once the pop-up is gone, the window's own controls are reachable again.
    under->navigation.mode = NavigationMode::Automatic;
    run("back");
    under->select();
    // Both pop-up buttons lie above this one, at 0 and 400 against -400, so only their being
    // hidden leaves the search without a result.
    EXPECT_EQ(under->findSelectableOnUp(), nullptr);  // the pop-up's controls are hidden now
    // Reopens the pop-up for the next pass, which places its buttons in P1's view again.
    run("P1");
    for (Selectable* s : {under, popUp, popUpAbove}) s->object().destroy();
    engine_->runFrame();
  }
}

}  // namespace
}  // namespace sui_test

namespace sui_test {
namespace {

// Uses SuiTest directly, so there is no Local layer. It binds the signals and the windows
// controller one by one and checks that they work together without SimpleUiInstaller.
TEST_F(SuiTest, WindowsControllerBoundWithoutTheInstaller) {
  Transform* parent = &canvas->transform();
  auto& ctx = context([parent](di::Container& c) {
    di::installSignalBus(c);
    UiBindExtensions::BindUiSignals(c, EWindowLayer::Cheat);
    // The layer must match the one given to BindUiSignals and the one used when firing; here all
    // three are Cheat.
    UiBindExtensions::BindWindowsController<WindowsController>(c, EWindowLayer::Cheat);
    bindWindow<1, TestWindow<1>>(c, parent);
  });
  auto bus = ctx.container().resolve<di::SignalBus>();
  SignalExtensions::OpenWindow(*bus, std::string("W1"), EWindowLayer::Cheat);
  // First resolved after the window was opened, yet the stack already holds it. The controller
  // must therefore be listening once the context has started, not only from its first resolve.
  auto windows = ctx.container().resolve<IWindowsController>();
  // Stops the test here if nothing opened, since the checks below depend on W1 being the current
  // window.
  ASSERT_EQ(windows->Windows().size(), 1u);
  EXPECT_EQ(ctx.container().resolve<IWindowState>()->CurrentWindowName(), "W1");
  // The element mapper of the layer heard the window become active.
  EXPECT_EQ(ctx.container().resolve<UiMapperManager>()->GetWindowData()->Name(), "W1");
}

}  // namespace
}  // namespace sui_test

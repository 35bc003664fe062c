/*
 * Feeds pointer presses, moves and releases and checks which objects hear about them and in what
 * order. Most tests place two recording objects side by side and compare one shared log, where
 * each line names the object, the event and the pointer id. Input is queued and takes effect when
 * a frame runs, so how feeds are grouped between frames decides what the event system sees at
 * once. The last tests use a real button and a second canvas instead, checking button states,
 * selection and the canvas's link to screen resizes.
 */
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// Shared by all recorders, so the order of events across objects can be compared. It outlives a
// single test and is therefore cleared in SetUp.
std::vector<std::string> log;

// Implements every pointer and drag handler in one component, so an event sent to the wrong object
// or at the wrong time shows up as an extra line.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  void add(const char* what, const PointerEventData& e) {
    // Gives lines such as "A.down#0"; the id keeps two fingers apart.
    log.push_back(object().name() + "." + what + "#" + std::to_string(e.pointerId));
  }
  void onPointerEnter(PointerEventData& e) override { add("enter", e); }
  void onPointerExit(PointerEventData& e) override { add("exit", e); }
  void onPointerDown(PointerEventData& e) override { add("down", e); }
  void onPointerUp(PointerEventData& e) override { add("up", e); }
  void onPointerClick(PointerEventData& e) override { add("click", e); }
  void onBeginDrag(PointerEventData& e) override { add("begin", e); }
  void onDrag(PointerEventData& e) override {
    add("drag", e);
    // Kept apart from the log, whose lines carry no position.
    lastDrag = e.position;
  }
  void onEndDrag(PointerEventData& e) override { add("end", e); }
  Vec2 lastDrag{0.f};
};

class PointerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    log.clear();
    // Left and right halves of the screen.
    a = makeRect("A", canvas, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The halves meet at x = 270 on the 540 pixel wide screen, so x = 100 is over A and x = 400
    // over B.
    b = makeRect("B", canvas, {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    a->addComponent<Image>();
    b->addComponent<Image>();
    ra = &a->addComponent<Recorder>();
    b->addComponent<Recorder>();
  }
  void frame() {
    engine_->runFrame();
  }
  Object* a = nullptr;
  Object* b = nullptr;
  Recorder* ra = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(PointerTest, PressAndReleaseOverTheSameObjectClicks) {
  Input::feedPointerDown(0, {100, 100});
  frame();
  Input::feedPointerUp(0, {105, 100});
  frame();
  // The five pixels between press and release start no drag. Pointer 0 also gets no exit, since it
  // still rests over A after the release.
  EXPECT_EQ(log, (Lines{"A.enter#0", "A.down#0", "A.up#0", "A.click#0"}));
}

TEST_F(PointerTest, DragAndReleaseOutsideGoesToThePressedObjectWithoutClick) {
  Input::feedPointerDown(0, {100, 100});
  frame();
  Input::feedPointerMove(0, {104, 100});  // under the drag threshold
  frame();
  Input::feedPointerMove(0, {400, 100});  // over B
  frame();
  Input::feedPointerUp(0, {400, 100});
  frame();
  // The four pixel move logs nothing. The jump to B then swaps the hover before the drag begins,
  // and begin and drag come in the same frame. Up and end still go to A, which took the press, and
  // there is no click because the release is over B.
  EXPECT_EQ(log, (Lines{"A.enter#0", "A.down#0", "A.exit#0", "B.enter#0", "A.begin#0", "A.drag#0", "A.up#0",
                        "A.end#0"}));
  EXPECT_EQ(ra->lastDrag, Vec2(400, 100));
}

TEST_F(PointerTest, ReleaseBackOverThePressedObjectStillClicksWithoutDrag) {
  Input::feedPointerDown(0, {100, 100});
  frame();
  Input::feedPointerMove(0, {102, 101});
  frame();
  Input::feedPointerUp(0, {102, 101});
  frame();
  EXPECT_EQ(log, (Lines{"A.enter#0", "A.down#0", "A.up#0", "A.click#0"}));
}

TEST_F(PointerTest, TwoFingersAtOnceEachKeepTheirOwnTarget) {
  Input::feedPointerDown(0, {100, 100});
  Input::feedPointerDown(1, {400, 100});
  frame();
  Input::feedPointerMove(0, {100, 300});  // finger 0 drags on A
  Input::feedPointerUp(1, {400, 100});   // finger 1 taps B
  frame();
  Input::feedPointerUp(0, {100, 300});
  frame();
  // Finger 0 moves 200 pixels but stays on A, so it gets a click as well as a drag, with end as
  // the last event. Finger 1 also gets an exit when it lifts, unlike pointer 0.
  EXPECT_EQ(log, (Lines{"A.enter#0", "A.down#0", "B.enter#1", "B.down#1", "A.begin#0", "A.drag#0", "B.up#1",
                        "B.click#1", "B.exit#1", "A.up#0", "A.click#0", "A.end#0"}));
  EXPECT_FALSE(events->pointer(1));  // lifted fingers are forgotten
  ASSERT_TRUE(events->pointer(0));
}

// A press of a pointer the system still holds (its release went to another event system) ends the
// old press first: one down and one up per hold.
TEST_F(PointerTest, APressOfAHeldPointerEndsTheOldPressFirst) {
  // Calls the event system directly, past the input queue, to give it two presses with no release
  // between them.
  events->processPointer(0, {100, 100}, true, false);
  events->processPointer(0, {100, 100}, true, false);
  // The second press first produces the missing up, with a click since the pointer is still on A.
  // There is no second enter because the hover never changed.
  EXPECT_EQ(log, (Lines{"A.enter#0", "A.down#0", "A.up#0", "A.click#0", "A.down#0"}));
  EXPECT_TRUE(events->pointer(0)->held);
}

TEST_F(PointerTest, DestroyedPressTargetIsSafe) {
  Input::feedPointerDown(0, {100, 100});
  frame();
  a->destroy();
  // The destruction takes effect in this frame, while the pointer is still held. From here on a
  // and ra must not be used.
  frame();
  Input::feedPointerUp(0, {100, 100});
  frame();
  // With its target gone, the press ends silently: no exit, up or click is recorded.
  EXPECT_EQ(log, (Lines{"A.enter#0", "A.down#0"}));
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

TEST_F(UiTest, PointerHighlightsPressesAndClicksAButton) {
  Object* o = box("Play", canvas, {0, 0}, {400, 200});
  auto& button = o->addComponent<Button>();
  button.colors.fadeDuration = 0.f;
  int clicks = 0;
  button.onClick.addListener([&] { ++clicks; });
  // The centre of the 540 × 960 screen. At scale 0.5 the button covers 200 × 100 pixels around it,
  // from (170, 430) to (370, 530).
  Input::feedPointerMove(0, {270, 480});
  engine_->runFrame();
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Highlighted);
  Input::feedPointerDown(0, {270, 480});
  engine_->runFrame();
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
  // The press itself takes the selection, before any release or click.
  EXPECT_EQ(events->currentSelectedGameObject(), o);
  Input::feedPointerUp(0, {270, 480});
  engine_->runFrame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Selected);
  // Pressing empty space deselects.
  Input::feedPointerDown(0, {10, 10});
  // Press and release are fed before a single frame, so both are handled within it.
  Input::feedPointerUp(0, {10, 10});
  engine_->runFrame();
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(clicks, 1);
  // A non-interactable button neither clicks nor takes the selection.
  button.setInteractable(false);
  Input::feedPointerDown(0, {270, 480});
  Input::feedPointerUp(0, {270, 480});
  engine_->runFrame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(UiTest, DestroyedCanvasNoLongerListensToResizes) {
  // Other listeners, such as the main canvas, may already be registered, so the test compares
  // against this count and not against zero.
  size_t before = Screen::resized().size();
  Object* extra = makeCanvas("Extra", 3);
  EXPECT_EQ(Screen::resized().size(), before + 1);
  extra->destroy();
  // The canvas leaves the listener list once its destruction has gone through in a frame.
  engine_->runFrame();
  EXPECT_EQ(Screen::resized().size(), before);
  // Calls the listeners that remain; at this size the scale is 1, so the main canvas measures 1080
  // × 1920 units.
  Screen::setSize(1080, 1920);
  EXPECT_EQ(rectOf(*canvas)->rect().size, Vec2(1080, 1920));
}

}  // namespace
}  // namespace ui_test

/*
 * Drives keyboard and gamepad style navigation over a grid of buttons and checks where the
 * selection ends up. Some tests send moves straight to the event system, others feed keys and run
 * frames so that input, event system and selected object are exercised together. The selection is
 * the state they share, and it has to be set before a move or a submit can do anything. Ties
 * between controls are settled by creation order, so the order in which the grid is built is part
 * of the expected results.
 */
#include "engine/core/time.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// A 3 × 3 grid of buttons, 200 units apart, named by row and column ("00" top-left).
class NavigationTest : public UiTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the canvas and event system used below come from
    // it.
    UiTest::SetUp();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        std::string name = std::to_string(r) + std::to_string(c);
        // Rows count downwards while y points up, hence 1 - r: "00" lands at (-200, 200) and "22"
        // at (200, -200).
        Object* o = box(name, canvas, {(c - 1) * 200.f, (1 - r) * 200.f}, {120, 80});
        grid[r][c] = &o->addComponent<Button>();
      }
  }
  // Selects the starting control, sends one move and names whatever is selected afterwards. A move
  // that finds no target leaves the selection alone, so the result is then the starting control's
  // own name.
  std::string move(Selectable* from, MoveDirection dir) {
    events->setSelectedGameObject(&from->object());
    events->sendMove(dir);
    Object* sel = events->currentSelectedGameObject();
    return sel ? sel->name() : "none";
  }
  // Plain pointers to the buttons; the objects in the scene own them.
  Button* grid[3][3] = {};
};

using D = MoveDirection;

TEST_F(NavigationTest, AutomaticMovesPickTheNearestControlAlongTheDirection) {
  struct Case {
    int r, c;
    D dir;
    const char* expect;
  } cases[] = {
      {1, 1, D::Up, "01"},    {1, 1, D::Down, "21"}, {1, 1, D::Left, "10"}, {1, 1, D::Right, "12"},
      {0, 0, D::Up, "00"},    {0, 0, D::Left, "00"}, {2, 2, D::Right, "22"}, {2, 0, D::Right, "21"},
      {0, 2, D::Down, "12"},
  };
  for (const auto& c : cases) EXPECT_EQ(move(grid[c.r][c.c], c.dir), c.expect) << c.r << c.c;
}

TEST_F(NavigationTest, DisabledAndNoneControlsAreSkipped) {
  // With "12" out of the way, "02" and "22" are equally far from the centre, one up and one down.
  // The earlier one in creation order is taken.
  grid[1][2]->setInteractable(false);
  EXPECT_EQ(move(grid[1][1], D::Right), "02");  // the nearer of the two diagonals wins on score ties? first in list
  // Mode None also removes a control as a target for automatic moves from others, which leaves
  // "22".
  grid[0][2]->navigation.mode = NavigationMode::None;
  EXPECT_EQ(move(grid[1][1], D::Right), "22");
}

TEST_F(NavigationTest, ExplicitWrapAroundAndNoneModes) {
  // Explicit: only the given targets; others lead nowhere.
  grid[1][1]->navigation.mode = NavigationMode::Explicit;
  // The target is the far diagonal corner, which an automatic move up would not choose.
  grid[1][1]->navigation.selectOnUp = grid[2][2];
  EXPECT_EQ(move(grid[1][1], D::Up), "22");
  EXPECT_EQ(move(grid[1][1], D::Left), "11");
  // Horizontal with wrap-around: right from the last column wraps to the control furthest behind
  // (the top-left corner: equal scores keep the earlier control).
  grid[1][2]->navigation.mode = NavigationMode::Horizontal;
  // From "12" the corners "00" and "20" are about 447 units away and "10" only 400, so a corner
  // wins, and "00" was created before "20".
  grid[1][2]->navigation.wrapAround = true;
  EXPECT_EQ(move(grid[1][2], D::Right), "00");
  EXPECT_EQ(move(grid[1][2], D::Up), "12");  // horizontal mode has no vertical moves
  // None: no moves at all.
  grid[2][1]->navigation.mode = NavigationMode::None;
  EXPECT_EQ(move(grid[2][1], D::Up), "21");
}

TEST(NavigationScore, FavoursControlsNearTheLineAndCloseBy) {
  std::vector<Vec3> c = {{0, 100, 0}, {10, 50, 0}, {0, -100, 0}, {100, 10, 0}};
  // The result is an index into the list. Entry 1 is 10 units off the line but half as far away as
  // entry 0, and it wins; entry 3 is almost sideways.
  EXPECT_EQ(findBestInDirection(c, {0, 0, 0}, {0, 1, 0}, false), 1);
  EXPECT_EQ(findBestInDirection(c, {0, 0, 0}, {0, -1, 0}, false), 2);
  // With wrap-around and nothing ahead, the furthest point behind is picked.
  EXPECT_EQ(findBestInDirection({{0, -100, 0}, {0, -300, 0}}, {0, 0, 0}, {0, 1, 0}, true), 1);
  // Without wrap-around there is no candidate, and -1 must be handled before using the result as
  // an index.
  EXPECT_EQ(findBestInDirection({{0, -100, 0}}, {0, 0, 0}, {0, 1, 0}, false), -1);
}

TEST_F(NavigationTest, StatesTintTheTargetGraphic) {
  Button* b = grid[0][0];
  Image* img = b->getComponent<Image>();
  // Without a fade the tint changes together with the state, so it can be checked with no frame in
  // between.
  b->colors.fadeDuration = 0.f;
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Normal);
  events->setSelectedGameObject(&b->object());
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Selected);
  EXPECT_EQ(img->tint(), b->colors.selectedColor);
  b->setInteractable(false);
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Disabled);
  EXPECT_EQ(img->tint(), b->colors.disabledColor);
  // A control that stops being interactable also gives up the selection.
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  // A canvas group above turns interaction off as well.
  b->setInteractable(true);
  // The button's own flag is on again here, so the Disabled state below can only come from the
  // group.
  canvas->addComponent<CanvasGroup>().interactable = false;
  engine_->runFrame();
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Disabled);
}

TEST_F(NavigationTest, SubmitClicksTheSelectedButtonOnly) {
  int clicks00 = 0, clicks11 = 0;
  grid[0][0]->onClick.addListener([&] { ++clicks00; });
  grid[1][1]->onClick.addListener([&] { ++clicks11; });
  events->setSelectedGameObject(&grid[1][1]->object());
  Input::feedKeyDown(Key::Enter);
  engine_->runFrame();
  // Enter is released in the same step that presses Up, so the second frame has a move but no
  // further submit.
  Input::feedKeyUp(Key::Enter);
  Input::feedKeyDown(Key::Up);
  engine_->runFrame();
  EXPECT_EQ(clicks11, 1);
  EXPECT_EQ(clicks00, 0);
  EXPECT_EQ(events->currentSelectedGameObject()->name(), "01");
  EXPECT_EQ(Selectable::allSelectables().size(), 9u);
  // The list of controls keeps creation order, which the tie-breaking above relies on.
  EXPECT_EQ(Selectable::allSelectables().front(), grid[0][0]);
}

TEST_F(NavigationTest, TintFadesOverUnscaledTimeEvenWhenPaused) {
  Button* b = grid[0][0];
  Image* img = b->getComponent<Image>();
  b->colors.normalColor = Color(1, 1, 1, 1);
  b->colors.selectedColor = Color(0, 0, 0, 1);
  b->colors.fadeDuration = 0.1f;  // six frames of 1/60 s
  engine_->runFrame();
  Time::setTimeScale(0.f);  // menus fade while the game is paused
  events->setSelectedGameObject(&b->object());
  struct Case {
    int frames;  // since the selection
    float channel;
  };
  // The cases give totals since the selection, so each round runs only the missing frames: 0, 3,
  // 2, 1 and 3.
  int ran = 0;
  // The channel falls from 1 to 0 in six frames: after three it is 1 - 3/6, after five 1 - 5/6,
  // and beyond six it stays at 0.
  for (Case c : {Case{0, 1.f}, Case{3, 0.5f}, Case{5, 1.f / 6.f}, Case{6, 0.f}, Case{9, 0.f}}) {
    engine_->runFrames(c.frames - ran);
    ran = c.frames;
    EXPECT_NEAR(img->tint().r, c.channel, 1e-4f) << c.frames << " frames";
    EXPECT_EQ(img->tint().a, 1.f);
  }
  EXPECT_EQ(img->tintTarget(), b->colors.selectedColor);
  // The time scale is global, so it is put back for the tests that follow.
  Time::setTimeScale(1.f);
}

// Records which navigation events reach its object.
struct NavProbe : Component, ISubmitHandler, ICancelHandler, IMoveHandler {
  // Has to be set before an event arrives, as the handlers write through it without a check.
  std::vector<std::string>* log = nullptr;
  void onSubmit(BaseEventData&) override { log->push_back(object().name() + " submit"); }
  void onCancel(BaseEventData&) override { log->push_back(object().name() + " cancel"); }
  void onMove(AxisEventData& e) override { log->push_back(object().name() + " move " + std::to_string(static_cast<int>(e.moveDir))); }
};

TEST_F(NavigationTest, KeysSendMoveSubmitAndCancelToTheSelectedObjectOnly) {
  std::vector<std::string> log;
  Object* a = box("A", canvas, {0, -600}, {50, 50});
  Object* b = box("B", canvas, {0, 600}, {50, 50});
  for (Object* o : {a, b}) o->addComponent<NavProbe>().log = &log;
  struct Case {
    Object* selected;
    Key key;
    bool navigationOn;
    std::vector<std::string> expected;
  };
  // Covers both probes, an empty selection and navigation switched off; in the last two cases
  // nothing may be logged.
  const Case cases[] = {
      {a, Key::Escape, true, {"A cancel"}},
      {b, Key::Enter, true, {"B submit"}},
      {b, Key::Left, true, {"B move 0"}},
      {nullptr, Key::Escape, true, {}},
      {a, Key::Enter, false, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    events->sendNavigationEvents = c.navigationOn;
    events->setSelectedGameObject(c.selected);
    Input::feedKeyDown(c.key);
    engine_->runFrame();
    // The key is released in a frame of its own so the next case starts with a new press. The log
    // is compared afterwards, so the release must add nothing.
    Input::feedKeyUp(c.key);
    engine_->runFrame();
    EXPECT_EQ(log, c.expected) << static_cast<int>(c.key) << " to " << (c.selected ? c.selected->name() : "none");
  }
}

}  // namespace
}  // namespace ui_test

// Directional navigation of the custom selectables on a small grid, and their events.
#include "simple_ui/selectables/custom_selectable.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::selectables;

// Places selectables at known positions on the canvas and checks which one a directional search, a
// wrap-around or a closest search returns, then which events follow when the selection changes. A
// directional search starts at the edge of the control's rect and weighs candidates by how far
// they lie along the move and how far away they are. The navigation mode decides whether it runs
// at all, unless a forced automatic direction overrides the mode. The event tests go through the
// event system or call the handlers directly.
class NavigationTest : public SuiTest {
 protected:
  // 3 × 3 controls of 100 × 100, 200 apart; g(row, column), row 0 at the top.
  void makeGrid() {
    // x grows with the column and y falls with the row: grid[0][2] is at (200, 200), grid[2][0] at
    // (-200, -200) and the centre at (0, 0).
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) grid[r][c] = make(std::to_string(r) + "," + std::to_string(c), {(c - 1) * 200.f, (1 - r) * 200.f});
  }
  CustomSelectable* make(const std::string& name, Vec2 pos) {
    Object* o = box(name, canvas, pos, {100, 100});
    return &o->addComponent<CustomSelectable>();
  }
  // A missing target becomes "none", so the table can compare names and a failure stays readable.
  static std::string nameOf(Selectable* s) { return s ? s->object().name() : "none"; }
  static Selectable* move(CustomSelectable* from, MoveDirection d) {
    switch (d) {
      case MoveDirection::Up: return from->findSelectableOnUp();
      case MoveDirection::Down: return from->findSelectableOnDown();
      case MoveDirection::Left: return from->findSelectableOnLeft();
      case MoveDirection::Right: return from->findSelectableOnRight();
      default: return nullptr;
    }
  }
  CustomSelectable* grid[3][3] = {};
};

TEST_F(NavigationTest, MovesOnAGrid) {
  makeGrid();
  auto* centre = grid[1][1];
  struct Case {
    const char* name;
    std::function<void()> setup;
    CustomSelectable* from;
    MoveDirection dir;
    const char* expected;
  };
  // The cases share one grid, so the fields a setup may change go back to their start before the
  // next one.
  auto reset = [&] {
    for (auto& row : grid)
      for (auto* s : row) {
        s->navigation = Navigation{};
        s->automaticNavigationDirection = Direction::None;
        s->setInteractable(true);
      }
  };
  const Case cases[] = {
      {"automatic right", [] {}, centre, MoveDirection::Right, "1,2"},
      {"automatic left", [] {}, centre, MoveDirection::Left, "1,0"},
      {"automatic up", [] {}, centre, MoveDirection::Up, "0,1"},
      {"automatic down", [] {}, centre, MoveDirection::Down, "2,1"},
      {"nothing beyond the edge", [] {}, grid[0][0], MoveDirection::Up, "none"},
      {"skips non-interactable", [&] { grid[1][2]->setInteractable(false); }, grid[1][0], MoveDirection::Right, "1,1"},
      {"skips navigation none",
       [&] { centre->navigation.mode = NavigationMode::None; }, grid[1][0], MoveDirection::Right, "1,2"},
      {"mode none goes nowhere", [&] { centre->navigation.mode = NavigationMode::None; }, centre, MoveDirection::Right,
       "none"},
      {"vertical mode has no left", [&] { centre->navigation.mode = NavigationMode::Vertical; }, centre,
       MoveDirection::Left, "none"},
      {"horizontal mode has no up", [&] { centre->navigation.mode = NavigationMode::Horizontal; }, centre,
       MoveDirection::Up, "none"},
      {"explicit target",
       [&] {
         // The target is up and left of the centre although the move is to the right: an explicit
         // link overrules position.
         centre->navigation.mode = NavigationMode::Explicit;
         centre->navigation.selectOnRight = grid[0][0];
       },
       centre, MoveDirection::Right, "0,0"},
      {"explicit without a target",
       [&] { centre->navigation.mode = NavigationMode::Explicit; }, centre, MoveDirection::Up, "none"},
      {"explicit non-interactable target, no fallback",
       [&] {
         // "1,2" is still free to the right, but explicit mode does not turn to a search when its
         // target is unavailable.
         centre->navigation.mode = NavigationMode::Explicit;
         centre->navigation.selectOnRight = grid[0][0];
         grid[0][0]->setInteractable(false);
       },
       centre, MoveDirection::Right, "none"},
      {"forced automatic direction ignores the explicit target",
       [&] {
         // Directions combine as flags. Left is among the forced ones, so the search finds "1,0"
         // and the link to "2,2" is not used.
         centre->navigation.mode = NavigationMode::Explicit;
         centre->navigation.selectOnLeft = grid[2][2];
         centre->automaticNavigationDirection = Direction::Left | Direction::Up;
       },
       centre, MoveDirection::Left, "1,0"},
      {"forced automatic direction in mode none",
       [&] {
         // A forced direction works even where the mode alone would go nowhere, as the earlier
         // mode none case shows.
         centre->navigation.mode = NavigationMode::None;
         centre->automaticNavigationDirection = Direction::Down;
       },
       centre, MoveDirection::Down, "2,1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.setup();
    EXPECT_EQ(nameOf(move(c.from, c.dir)), c.expected);
  }
}

TEST_F(NavigationTest, WrapAroundPicksTheControlFurthestBehind) {
  CustomSelectable* row[3];
  for (int i = 0; i < 3; ++i) row[i] = make(tagged("R", i), {(i - 1) * 200.f, 0});
  // This one sits off the row: seen from R2 it lies 200 behind, while R0 lies 400 behind and so
  // wins the wrap.
  make("Above", {0, 300});
  for (auto* s : row) {
    s->navigation.mode = NavigationMode::Horizontal;
    s->navigation.wrapAround = true;
  }
  EXPECT_EQ(nameOf(row[2]->findSelectableOnRight()), "R0");
  EXPECT_EQ(nameOf(row[0]->findSelectableOnLeft()), "R2");
  EXPECT_EQ(nameOf(row[0]->findSelectableOnRight()), "R1");  // something ahead: no wrap
  row[2]->navigation.mode = NavigationMode::Automatic;     // wrap-around only in horizontal or vertical mode
  EXPECT_EQ(nameOf(row[2]->findSelectableOnRight()), "none");
}

TEST_F(NavigationTest, ScoresFavourControlsNearTheLineAndNearTheStart) {
  // The score is d / |v|², with v running from the middle of From's top edge, (0, 50), to the
  // candidate's centre and d its part along the move. NearOff at (60, 200) gives v (60, 150), so
  // 150 / 26100 = 0.0057, ahead of FarOnAxis with 250 / 62500 = 0.0040.
  auto* from = make("From", {0, 0});
  make("FarOnAxis", {0, 300});    // d 250, |v|² 62500: 0.0040
  auto* near = make("NearOff", {60, 200});  // d 150, |v|² 26100: 0.0057
  make("Diagonal", {150, 150});   // d 100, |v|² 32500: 0.0031
  EXPECT_EQ(nameOf(from->findSelectableOnUp()), "NearOff");
  near->setInteractable(false);
  EXPECT_EQ(nameOf(from->findSelectableOnUp()), "FarOnAxis");
  // Equal scores: the earlier control in the engine's list wins.
  auto* low = make("Low", {0, -600});
  make("LeftTwin", {-100, -200});
  make("RightTwin", {100, -200});
  EXPECT_EQ(nameOf(from->findSelectableOnDown()), "LeftTwin");
  // Closest: equal distances go to the later control.
  EXPECT_EQ(nameOf(low->FindSelectableClosest()), "RightTwin");
}

TEST_F(NavigationTest, EdgePointsOfARect) {
  auto* s = make("S", {0, 0});
  struct Case {
    Vec2 dir;
    Vec3 expected;
  };
  for (Case c : {Case{{1, 0}, {50, 0, 0}}, Case{{0, -3}, {0, -50, 0}}, Case{{1, 1}, {50, 50, 0}},
                 Case{{0.5f, 0.25f}, {50, 25, 0}}, Case{{0, 0}, {0, 0, 0}}}) {
    // The direction is scaled until its larger part is 1, then multiplied by the half size of 50:
    // (0.5, 0.25) becomes (1, 0.5) and lands on (50, 25). A zero direction stays at the centre,
    // and a null rect, below, gives the zero vector.
    Vec3 p = CustomSelectable::GetPointOnRectEdge(rectOf(s->object()), c.dir);
    EXPECT_NEAR(glm::distance(p, c.expected), 0.f, 1e-4f) << c.dir.x << "," << c.dir.y;
  }
  EXPECT_EQ(CustomSelectable::GetPointOnRectEdge(nullptr, {1, 0}), Vec3(0.f));
}

TEST_F(NavigationTest, MoveEventsSelectTheNextControlAndRaiseTheHook) {
  makeGrid();
  int navigations = 0;
  int id = CustomSelectable::OnCallNavigation().subscribe([&] { ++navigations; });
  // Moves start from the selected object, so something has to be selected before the first
  // sendMove.
  events->setSelectedGameObject(&grid[1][1]->object());
  events->sendMove(MoveDirection::Right);
  EXPECT_EQ(events->currentSelectedGameObject(), &grid[1][2]->object());
  events->sendMove(MoveDirection::Up);
  EXPECT_EQ(events->currentSelectedGameObject(), &grid[0][2]->object());
  EXPECT_EQ(navigations, 2);
  // The hook is static and the lambda refers to a local of this test, so it must not stay
  // subscribed.
  CustomSelectable::OnCallNavigation().unsubscribe(id);
}

TEST_F(NavigationTest, PointerEnterSelectsAndEventsComeInOrder) {
  auto* s = make("S", {0, 0});
  std::vector<std::string> order;
  s->onSelectEvent().addListener([&] { order.push_back("onSelect"); });
  s->onEnterEvent().addListener([&] { order.push_back("onEnter"); });
  s->onExitEvent().addListener([&] { order.push_back("onExit"); });
  s->onDeselectEvent().addListener([&] { order.push_back("onDeselect"); });
  int id = CustomSelectable::OnChangeSelect().subscribe([&](CustomSelectable* c) {
    order.push_back("OnChangeSelect " + c->object().name());
  });
  PointerEventData e;
  e.eventSystem = events;
  s->onPointerEnter(e);
  EXPECT_EQ(order, (std::vector<std::string>{"onSelect", "OnChangeSelect S", "onEnter"}));
  EXPECT_EQ(events->currentSelectedGameObject(), &s->object());
  order.clear();
  // Leaving with the pointer does not deselect; onDeselect comes only when the selection is
  // cleared.
  s->onPointerExit(e);
  events->setSelectedGameObject(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"onExit", "onDeselect"}));
  // Hover without selecting, and a control that is switched off raises no selection.
  order.clear();
  s->pointerEnterSelecting = false;
  s->onPointerEnter(e);
  EXPECT_EQ(order, (std::vector<std::string>{"onEnter"}));
  EXPECT_TRUE(s->isPointerInside());
  order.clear();
  s->setInteractable(false);
  BaseEventData none;
  s->onSelect(none);
  EXPECT_TRUE(order.empty());
  CustomSelectable::OnChangeSelect().unsubscribe(id);
}

TEST_F(NavigationTest, EnableAndDisableEventsFollowInteractability) {
  Object* o = box("S", canvas, {0, 0}, {100, 100});
  // The object is off while the component is added, so the listeners are in place before the first
  // enable.
  o->setActive(false);
  auto& s = o->addComponent<CustomSelectable>();
  int enabled = 0, disabled = 0;
  s.onEnableEvent().addListener([&] { ++enabled; });
  s.onDisableEvent().addListener([&] { ++disabled; });
  o->setActive(true);
  EXPECT_EQ(enabled, 1);
  s.setInteractable(false);
  EXPECT_EQ(disabled, 1);
  s.setInteractable(true);
  EXPECT_EQ(enabled, 2);
  o->setActive(false);  // the engine's reset to normal on disable is not a new enable
  o->setActive(true);
  EXPECT_EQ(enabled, 2);
  EXPECT_EQ(disabled, 1);
}

}  // namespace
}  // namespace sui_test

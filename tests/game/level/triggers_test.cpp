// Distance triggers on the test level: the knight is moved by the test, the systems group runs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ecs/core/system_table.hpp"
#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"

namespace level_test {
namespace {

using namespace ecs::game::components;
using ecs::utils::EcsExtensions;
using ecs::views::DistanceTriggerView;
using ecs::views::LinkableView;

// Checks when distance triggers fire, what they activate and switch, and that a fired trigger is
// spent, by placing the knight and running frames of the level. build() loads the level and fills
// the handles, maps and name table that the other helpers read, so it must come first. After that
// a test moves the knight with placeKnight(), lets the systems react through eng().runFrames(),
// and reads the outcome with takeStop(), activated() and spent(). One test walks the whole level,
// a table of cases covers the edges of firing, and a second table moves the triggers after they
// have been read.
class TriggersFixture : public ecs_test::LevelFixture {
 public:
  // The level with its knight spawned, and its enemy views linked to entities the way the enemy
  // factory does (in reverse scene order, so that activation order can only come from the list).
  void build(const std::vector<std::string>& unlinked = {}) {
    // Without the level's combat referee, which would take the stop requests these tests count.
    ecs::core::SystemTable::OmitRow noReferee(ecs::core::ESystemRow::LevelStateSystem);
    loadLevel();
    eng().runFrames(1);
    knight = first<PlayerComponent>();
    knightView = EcsExtensions::GetView<LinkableView>(knight);
    // ASSERT_* can only be used in a function returning void, which is why build() returns
    // nothing. A failure here leaves build() before levelState, objects and names are filled.
    ASSERT_NE(knightView, nullptr);
    levelState = first<LevelStateComponent>();
    // found while active: the engine finds only active objects by name
    for (const char* name : {"Triggers", "Trigger_01", "Trigger_02", "Gate_01", "Enemy_01", "Enemy_02", "Enemy_03"})
      objects[name] = eng().scenes().find(name);
    // The lookup by name would miss an object that is switched off, so the banner is taken from
    // the first entry of Trigger_01's unlock list.
    objects["Banner_01"] = trigger("Trigger_01")->GetUnlockable().at(0);
    for (const char* name : {"Enemy_03", "Enemy_02", "Enemy_01"}) {
      bool skip = false;
      // A skipped enemy keeps its view in the scene and its place in the trigger's list, but gets
      // no entity. The activated_view_without_entity case needs exactly that.
      for (const auto& u : unlinked) skip |= u == name;
      if (skip) continue;
      entities::Entity e = world->create();
      e.get<NpcComponent>();
      e.get<HpComponent>();
      EcsExtensions::LinkView(e, object(name)->getComponent<LinkableView>());
      // Maps the id back to the scene name, so that activated() can report readable names.
      names[e.id] = name;
    }
  }
  // at() throws for a name build() didn't store, so a mistyped name ends the test instead of
  // adding a null entry.
  engine::Object* object(const std::string& name) { return objects.at(name); }
  DistanceTriggerView* trigger(const std::string& name) { return object(name)->getComponent<DistanceTriggerView>(); }
  // The knight stays on the line x = 0, y = 0, so for a trigger on that line the distance is just
  // the difference in z.
  void placeKnight(float z) { knightView->Transform().setPosition({0.f, 0.f, z}); }
  // The stop request stays until the level state machine takes it: count it once per run.
  int takeStop() {
    if (!levelState.has<EventChangeLevelStateComponent>()) return 0;
    const bool stop = levelState.get<EventChangeLevelStateComponent>().State == ELevelState::Stop;
    // Removed whatever state it asks for: a request for something other than Stop is cleared too,
    // but counts as 0. Left in place, it would be counted again after the next run.
    levelState.del<EventChangeLevelStateComponent>();
    return stop ? 1 : 0;
  }
  // Names come in filter order, which the tests compare as activation order. Nothing here removes
  // the component, so a later call also lists the enemies activated earlier. An entity that
  // build() didn't link would show up as an empty name.
  std::vector<std::string> activated() {
    std::vector<std::string> out;
    auto f = world->filter<entities::Inc<ActivatedComponent>>();
    for (size_t i = 0; i < f.count(); ++i) out.push_back(names[f.entity(i).id]);
    return out;
  }
  bool spent(const std::string& name) { return trigger(name)->Entity.has<IsDelayCleanUpComponent>(); }

  entities::Entity knight, levelState;
  LinkableView* knightView = nullptr;
  std::map<entities::EntityId, std::string> names;
  // Plain pointers, not owned. They let a test reach an object after it has been switched off,
  // when a search by name no longer finds it.
  std::map<std::string, engine::Object*> objects;
};

// The knight goes from z 1 to z 39 in 381 steps of 0.1. Trigger_01 is first reached at 8 - 2.5 =
// 5.5 (k = 45) and Trigger_02 at 28 - 3 = 25 (k = 240); the tolerance is one step.
TEST_F(TriggersFixture, WalkingTheLevelStopsOnceAtEachTrigger) {
  build();
  engine::LogCapture log;
  struct Stop {
    float z;
    std::vector<std::string> activated;
  };
  std::vector<Stop> stops;
  for (int k = 0; k <= 380; ++k) {
    // Computed from k each time rather than added up, so rounding errors don't grow along the
    // walk.
    const float z = 1.f + 0.1f * float(k);
    placeKnight(z);
    eng().runFrames(1);
    EXPECT_TRUE(first<EventTriggerActivateComponent>().isNull());  // turned into activation in the same run
    // The activated list is copied at the moment of each stop, which is why the second stop holds
    // the first trigger's enemies as well as its own.
    if (takeStop()) stops.push_back({z, activated()});
  }
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_NEAR(stops[0].z, 5.5f, 0.1f);  // Trigger_01 at z 8, radius 2.5
  EXPECT_EQ(stops[0].activated, (std::vector<std::string>{"Enemy_01", "Enemy_02"}));
  EXPECT_NEAR(stops[1].z, 25.f, 0.1f);  // Trigger_02 at z 28, radius 3
  EXPECT_EQ(stops[1].activated, (std::vector<std::string>{"Enemy_01", "Enemy_02", "Enemy_03"}));
  EXPECT_FALSE(object("Gate_01")->activeSelf());
  EXPECT_TRUE(object("Banner_01")->activeSelf());
  EXPECT_TRUE(spent("Trigger_01") && spent("Trigger_02"));
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

// One row of the table. `unlinked` goes to build(), and `arrange` changes the level after build()
// but before the knight is placed. `firstSpent` also decides the expected state of Gate_01.
struct TriggerCase {
  const char* name;
  std::vector<std::string> unlinked;
  std::function<void(TriggersFixture&)> arrange;
  float knightZ;
  int frames;
  int stops;
  std::vector<std::string> activated;
  bool firstSpent;
  const char* error;  // null: none logged
};

class TriggerCases : public TriggersFixture, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerCases, FireAsDesigned) {
  const TriggerCase& c = GetParam();
  build(c.unlinked);
  // Rows without a change pass nullptr, which makes an empty std::function; calling that would
  // throw.
  if (c.arrange) c.arrange(*this);
  engine::LogCapture log;
  placeKnight(c.knightZ);
  int stops = 0;
  for (int i = 0; i < c.frames; ++i) {
    eng().runFrames(1);
    stops += takeStop();
  }
  EXPECT_EQ(stops, c.stops);
  EXPECT_EQ(activated(), c.activated);
  EXPECT_EQ(spent("Trigger_01"), c.firstSpent);
  // The gate goes off exactly when Trigger_01 is spent, including the row where no enemy is
  // activated and no stop is asked for.
  EXPECT_EQ(object("Gate_01")->activeSelf(), !c.firstSpent);
  if (c.error)
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.error));
  else
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

const std::vector<std::string> kFirstPair = {"Enemy_01", "Enemy_02"};

// The first two rows pin the edge of the radius: at z 5.5 the distance is 8 - 5.5 = 2.5 and the
// trigger fires, at 5.49 it is 2.51 and five runs bring nothing. With Trigger_02 moved to z 9, a
// knight at z 8 is within both radii (distances 0 and 1), so one run activates all three enemies
// yet asks for one stop. An enemy without an entity costs an error message, but the others are
// still activated.
INSTANTIATE_TEST_SUITE_P(
    TestLevel, TriggerCases,
    ::testing::Values(
        TriggerCase{"exactly_at_the_radius", {}, nullptr, 5.5f, 1, 1, kFirstPair, true, nullptr},
        TriggerCase{"just_outside", {}, nullptr, 5.49f, 5, 0, {}, false, nullptr},
        TriggerCase{"fires_once_however_long_the_knight_stays", {}, nullptr, 8.f, 20, 1, kFirstPair, true, nullptr},
        TriggerCase{"inactive_trigger", {}, [](TriggersFixture& f) { f.object("Trigger_01")->setActive(false); }, 8.f,
                    10, 0, {}, false, nullptr},
        TriggerCase{"inactive_parent", {}, [](TriggersFixture& f) { f.object("Triggers")->setActive(false); }, 8.f, 10,
                    0, {}, false, nullptr},
        TriggerCase{"two_triggers_in_one_run_stop_once", {},
                    [](TriggersFixture& f) { f.object("Trigger_02")->transform().setPosition({0.f, 0.f, 9.f}); }, 8.f,
                    1, 1, {"Enemy_01", "Enemy_02", "Enemy_03"}, true, nullptr},
        TriggerCase{"no_enemies_switches_and_spends_without_a_stop", {},
                    [](TriggersFixture& f) { f.trigger("Trigger_01")->_activatedViews.clear(); }, 8.f, 3, 0, {}, true,
                    nullptr},
        TriggerCase{"null_entries_are_skipped", {},
                    [](TriggersFixture& f) {
                      auto* t = f.trigger("Trigger_01");
                      // The null goes in front of the real enemies, so a system that gave up at
                      // the first null would activate nobody and fail the row.
                      t->_activatedViews.insert(t->_activatedViews.begin(), nullptr);
                      t->_lockable.push_back(nullptr);
                      t->_unlockable.push_back(nullptr);
                    },
                    8.f, 1, 1, kFirstPair, true, nullptr},
        TriggerCase{"activated_view_without_entity", {"Enemy_02"}, nullptr, 8.f, 1, 1, {"Enemy_01"}, true,
                    "[TriggersDistanceSystem] Trigger 'Trigger_01': activated view 'Enemy_02' has no entity"}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(TriggersFixture, InactiveTriggerFiresAsSoonAsItIsSwitchedOn) {
  build();
  object("Trigger_01")->setActive(false);
  // The knight is in range before the trigger is switched on and doesn't move again, so only the
  // switch can explain the stop that follows.
  placeKnight(8.f);
  eng().runFrames(5);
  EXPECT_EQ(takeStop(), 0);
  object("Trigger_01")->setActive(true);
  eng().runFrames(1);
  EXPECT_EQ(takeStop(), 1);
  EXPECT_EQ(activated(), kFirstPair);
}

// Triggers are read once and kept: a move of their own, of a parent or by re-parenting after that is
// seen in the very next run, as is a move away.
struct MoveCase {
  const char* name;
  std::function<void(TriggersFixture&)> move;
  float knightZ;  // where the knight goes after the move
  bool fires;
};

class TriggerMoves : public TriggersFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TriggerMoves, SeenInTheNextRun) {
  const MoveCase& c = GetParam();
  build();
  // At z 40 the distances are 32 to Trigger_01 and 12 to Trigger_02, against radii of 2.5 and 3.
  placeKnight(40.f);  // beyond both triggers
  // These runs let the triggers be read at their old places. Without them the move would come
  // before the first read, and a stale position could not show.
  eng().runFrames(3);
  ASSERT_EQ(takeStop(), 0);
  c.move(*this);
  placeKnight(c.knightZ);
  eng().runFrames(1);
  EXPECT_EQ(takeStop(), c.fires ? 1 : 0);
  EXPECT_EQ(spent("Trigger_01"), c.fires);
  EXPECT_FALSE(spent("Trigger_02"));
}

// The firing rows bring Trigger_01 to the knight: parent_move adds 32 to its z 8 and gives 40, and
// parent_turn swings z 8 round to -8. In the last two rows the knight goes to z 8, where the
// trigger used to be, so firing there would mean the old position was still in use.
INSTANTIATE_TEST_SUITE_P(
    TestLevel, TriggerMoves,
    ::testing::Values(
        MoveCase{"own_move", [](TriggersFixture& f) { f.object("Trigger_01")->transform().setPosition({0.f, 0.f, 40.f}); },
                 40.f, true},
        MoveCase{"parent_move",
                 [](TriggersFixture& f) { f.object("Triggers")->transform().translate({0.f, 0.f, 32.f}, engine::Space::World); },
                 40.f, true},
        MoveCase{"parent_turn",
                 [](TriggersFixture& f) { f.object("Triggers")->transform().rotate({0.f, 180.f, 0.f}, engine::Space::World); },
                 -8.f, true},
        MoveCase{"reparented",
                 [](TriggersFixture& f) {
                   engine::Transform& t = f.object("Trigger_01")->transform();
                   t.setParent(&f.knightView->Transform(), false);
                   // Local zero puts the trigger on the knight itself, so it goes along when the
                   // test places the knight after the move.
                   t.setLocalPosition({0.f, 0.f, 0.f});
                 },
                 40.f, true},
        MoveCase{"moved_away_before_the_knight_comes",
                 [](TriggersFixture& f) { f.object("Trigger_01")->transform().setPosition({0.f, 0.f, 100.f}); }, 8.f,
                 false},
        MoveCase{"parent_moved_away_before_the_knight_comes",
                 [](TriggersFixture& f) { f.object("Triggers")->transform().translate({50.f, 0.f, 0.f}, engine::Space::World); },
                 8.f, false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace level_test

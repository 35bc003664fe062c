// The systems group: composition, run order, reactive walks and what the order means for events.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/core/ecs_installer.hpp"
#include "ecs/core/elapsed_time_system.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/core/system_table.hpp"
#include "ecs/game/systems/game_cycle/clean_up_system.hpp"
#include "ecs/game/systems/game_cycle/delay_clean_up_system.hpp"
#include "ecs/game/systems/game_cycle/game_pause_system.hpp"
#include "ecs/game/systems/game_cycle/game_stage_system.hpp"
#include "ecs/game/systems/game_cycle/game_timer_system.hpp"
#include "ecs/game/systems/instantiate_system.hpp"
#include "ecs/game/systems/is_available_set_view_system.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/ipause.hpp"
#include "ecs/views/linkable_view.hpp"
#include "ecs/level_fixture.hpp"
#include "game/combat/input/player_input_clean_up_system.hpp"
#include "game/combat/input/player_input_system.hpp"
#include "game/combat/level/level_state_system.hpp"
#include "game/combat/npc/npc_actions_system.hpp"
#include "game/combat/npc/npc_state_system.hpp"
#include "game/combat/player/player_actions_system.hpp"
#include "game/level/start_end/level_end_system.hpp"
#include "game/level/start_end/level_start_system.hpp"
#include "game/combat/systems/damage_register_system.hpp"
#include "game/combat/systems/death_system.hpp"
#include "game/level/links/nav_mesh_link_lerp_system.hpp"
#include "game/level/links/nav_mesh_link_listener.hpp"
#include "game/level/links/transform_translate_system.hpp"
#include "game/level/triggers/trigger_activate_system.hpp"
#include "game/level/triggers/triggers_distance_system.hpp"
#include "game/level/camera/camera_init_system.hpp"
#include "game/level/camera/camera_resize_system.hpp"

namespace ecs_test {
namespace {

using ecs::core::EcsMainBootstrap;
using ecs::core::IEcsUpdateSystem;
using ecs::utils::EcsExtensions;
namespace gc = ecs::game::systems::game_cycle;

// A function-local static, so every probe in the process writes to the same list and entries
// outlive the test that made them. A test that compares the journal has to clear it first.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

struct EventA {
  int Value = 0;
};
struct Marker {};

// Records its steps; optionally adds EventA to an entity when it runs.
class Probe : public IEcsUpdateSystem, public entities::IInitSystem {
 public:
  // The name prefixes the journal entries: a probe called "both" writes "both.init" and
  // "both.run".
  explicit Probe(std::string name) : _name(std::move(name)) {}
  void init() override { journal().push_back(_name + ".init"); }
  void run() override {
    journal().push_back(_name + ".run");
    // get adds the event if the entity has none, and otherwise overwrites the value. The counter
    // grows before it is stored, so the values are 1, 2, 3 and a reactor's list shows which run
    // raised each event.
    if (!target.isNull() && target.isAlive()) target.get<EventA>().Value = ++produced;
  }
  // Null until a test assigns it, and then run() only writes to the journal.
  entities::Entity target;
  int produced = 0;

 private:
  std::string _name;
};

// Consumer side of the event tests: it keeps the value of each event that reaches Execute, in
// order. The base class does the walking and deletes the event after Execute.
class ReactToA : public ecs::core::ReactiveSystem<EventA> {
 public:
  void Execute(entities::Entity e) override {
    seen.push_back(e.get<EventA>().Value);
    // The value is recorded before the throw, so an event that is delivered again shows up twice
    // in seen. The flag is cleared first, so that the next run gets through.
    if (throwOnce) {
      throwOnce = false;
      throw std::runtime_error("[ReactToA] boom");
    }
  }
  // Refusing an entity only keeps it from Execute. Its event is spent all the same, so a refused
  // event is not offered again in a later run.
  bool EntityFilter(entities::Entity e) override { return !e.has<Marker>(); }
  std::vector<int> seen;
  bool throwOnce = false;
};

// Gives the index of each entry in the group that is a T, in run order. The same instance added
// twice gives two indexes, and an absent type gives an empty list. The test is a dynamic_cast, so
// subclasses of T match too.
template <class T>
std::vector<size_t> positionsOf(const entities::Systems& group) {
  std::vector<size_t> out;
  for (size_t i = 0; i < group.all().size(); ++i)
    if (dynamic_cast<T*>(group.all()[i].get())) out.push_back(i);
  return out;
}

TEST(EcsMainBootstrapTest, InitListComesFirstSoASystemInBothTakesPartTwice) {
  journal().clear();
  auto world = std::make_shared<entities::World>();
  auto both = std::make_shared<Probe>("both");
  auto update = std::make_shared<Probe>("update");
  auto initOnly = std::make_shared<Probe>("init");
  {
    // The update list is the first argument and the init list the second, yet the init list takes
    // the first places in the group. Both lists hold the same "both" instance, so it is
    // initialised twice and run twice per tick.
    EcsMainBootstrap boot(world, {update, both}, {initOnly, both});
    // init list, update list, then the four one-frame removers
    ASSERT_EQ(boot.Systems().size(), 8u);
    boot.initialize();
    boot.tick();
    // All four inits come before the first run, and each phase follows the same order: init list
    // (init, both), then update list (update, both).
    EXPECT_EQ(journal(), (std::vector<std::string>{"init.init", "both.init", "update.init", "both.init", "init.run",
                                                   "both.run", "update.run", "both.run"}));
    // the bootstrap asks for the five look-up filters before anything runs
    EXPECT_GE(world->filterCount(), 5u);
    boot.dispose();
  }
  // The test still holds its own pointer to the world, so it can look at it after the bootstrap
  // has gone out of scope.
  EXPECT_TRUE(world->isDestroyed());
}

TEST(EcsMainBootstrapTest, DisposeDestroysTheWorldEvenWithoutInitialisation) {
  auto world = std::make_shared<entities::World>();
  // Gives the world a live entity with a component, so the zero count after disposal shows that
  // disposal emptied it.
  world->create().get<PlayerComponent>();
  EcsMainBootstrap boot(world, {}, {});
  boot.dispose();
  EXPECT_TRUE(world->isDestroyed());
  EXPECT_EQ(world->entityCount(), 0u);
  boot.tick();  // a late tick after disposal is harmless
}

// Position in the group decides when an event is seen. With the producer first, run 1 raises value
// 1 and the reactor takes it in the same run. With the reactor first, run 1 finds nothing, the
// producer then raises 1, and run 2 delivers that 1 before the producer raises 2.
TEST(ReactiveSystemTest, EventsFromLaterSystemsWaitAFrameEarlierOnesAreSeenAtOnce) {
  struct Case {
    bool producerFirst;
    std::vector<std::vector<int>> seenAfterRuns;
  } cases[] = {
      {true, {{1}, {1, 2}, {1, 2, 3}}},
      {false, {{}, {1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    entities::World world;
    entities::Systems group(world);
    auto producer = std::make_shared<Probe>("p");
    auto reactor = std::make_shared<ReactToA>();
    if (c.producerFirst) group.add(producer).add(reactor);
    else group.add(reactor).add(producer);
    group.init();
    // Assigned before the first run, because a probe with a null target raises nothing and the
    // expected lists start with value 1.
    producer->target = world.create();
    for (const auto& expected : c.seenAfterRuns) {
      group.run();
      EXPECT_EQ(reactor->seen, expected) << "producer first: " << c.producerFirst;
    }
  }
}

TEST(ReactiveSystemTest, EventIsDeletedEvenWhenTheEntityIsRefused) {
  entities::World world;
  entities::Systems group(world);
  auto reactor = std::make_shared<ReactToA>();
  group.add(reactor).init();
  entities::Entity refused = world.create();
  // The marker makes EntityFilter refuse this entity, while its event still puts it in the walk.
  refused.get<Marker>();
  refused.get<EventA>().Value = 7;
  entities::Entity accepted = world.create();
  accepted.get<EventA>().Value = 8;
  group.run();
  // Only 8 arrives. The 7 was dropped without reaching Execute, and the checks below show that
  // both events are gone.
  EXPECT_EQ(reactor->seen, std::vector<int>{8});
  EXPECT_FALSE(refused.has<EventA>());
  EXPECT_FALSE(accepted.has<EventA>());
}

TEST(ReactiveSystemTest, ThrowingExecuteUnlocksStopsTheRunAndTheNextRunStartsOver) {
  journal().clear();
  entities::World world;
  entities::Systems group(world);
  auto reactor = std::make_shared<ReactToA>();
  auto after = std::make_shared<Probe>("after");
  group.add(reactor).add(after).init();
  // Drops the "after.init" entry written by init(), so that an empty journal later proves the
  // second system did not run.
  journal().clear();
  entities::Entity a = world.create();
  a.get<EventA>().Value = 1;
  entities::Entity b = world.create();
  b.get<EventA>().Value = 2;
  reactor->throwOnce = true;
  EXPECT_THROW(group.run(), std::runtime_error);
  EXPECT_TRUE(journal().empty());  // the rest of that run did not happen
  // The walk locks the world while it iterates. The lock has to be released while the exception
  // passes through, or the world would stay locked for the next run.
  EXPECT_FALSE(world.locked());
  // the throwing entity kept its event (deletion comes after Execute); the other one was not reached
  EXPECT_TRUE(a.has<EventA>());
  EXPECT_TRUE(b.has<EventA>());
  group.run();
  // The first 1 was recorded just before the throw. The second run starts from the first entity
  // again and delivers 1 and then 2.
  EXPECT_EQ(reactor->seen, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(journal(), std::vector<std::string>{"after.run"});
}

// Asks for EventA on other entities while it handles the first one: one handled before it, one
// still to come, and itself.
class ReRequestingReactor : public ecs::core::ReactiveSystem<EventA> {
 public:
  // Adds requests only while handling asker, so the test can tell apart an entity already walked,
  // the current one and one still ahead. The other entities are just recorded.
  void Execute(entities::Entity e) override {
    seen.push_back(e.get<EventA>().Value);
    if (e != asker) return;
    // get creates a missing event with value 0 before the addition. The earlier entity has already
    // lost its event and gets 0 + 100, the later one goes from 3 to 103, and asker's own goes from
    // 2 to 102.
    for (entities::Entity other : {earlier, later, asker}) other.get<EventA>().Value += 100;
  }
  entities::Entity earlier, asker, later;
  std::vector<int> seen;
};

TEST(ReactiveSystemTest, EventsGivenDuringTheWalkWaitWhenTheirEntityWasHandledAndCountWhenItIsToCome) {
  entities::World world;
  entities::Systems group(world);
  auto reactor = std::make_shared<ReRequestingReactor>();
  group.add(reactor).init();
  // The walk visits the entities in the order they are created here, and the names earlier, asker
  // and later depend on that.
  reactor->earlier = world.create();
  reactor->asker = world.create();
  reactor->later = world.create();
  reactor->earlier.get<EventA>().Value = 1;
  reactor->asker.get<EventA>().Value = 2;
  reactor->later.get<EventA>().Value = 3;
  group.run();
  // The later one is taken with what was asked last; the asker's own request is spent with it.
  EXPECT_EQ(reactor->seen, (std::vector<int>{1, 2, 103}));
  // Asker's event reached 102 during its own Execute and was deleted right after it, so 102 never
  // shows up in seen.
  EXPECT_FALSE(reactor->asker.has<EventA>());
  EXPECT_FALSE(reactor->later.has<EventA>());
  // The one handled before it got a fresh event (a default value plus the request) for the next run.
  ASSERT_TRUE(reactor->earlier.has<EventA>());
  EXPECT_EQ(reactor->earlier.get<EventA>().Value, 100);
  // The second run handles only the earlier entity. It is not asker, so no new requests are made
  // and no event remains anywhere afterwards.
  group.run();
  EXPECT_EQ(reactor->seen, (std::vector<int>{1, 2, 103, 100}));
  EXPECT_EQ(world.filter<entities::Inc<EventA>>().count(), 0u);
}

struct Tick {};
class TwoEvents : public ecs::core::ReactiveSystem<ecs::core::EventAddComponent<Tick>,
                                                   ecs::core::EventRemoveComponent<Tick>> {
 public:
  // The flag tells which of the two events brought the entity here: true for the add event, false
  // for the remove event.
  void Execute(entities::Entity, bool added) override { calls.push_back(added); }
  std::vector<bool> calls;
};

TEST(ReactiveSystemTest, TwoEventSystemWalksAddsThenRemovesAndDeletesBoth) {
  entities::World world;
  entities::Systems group(world);
  auto sys = std::make_shared<TwoEvents>();
  group.add(sys).init();
  entities::Entity e = world.create();
  // The remove event is given before the add event on purpose: the expected order then has to come
  // from the system and not from the order of the requests.
  e.get<ecs::core::EventRemoveComponent<Tick>>();
  e.get<ecs::core::EventAddComponent<Tick>>();
  world.create().get<ecs::core::EventAddComponent<Tick>>();
  group.run();
  // Both adds, from two different entities, come before the single remove. The system finishes one
  // kind of event across all entities before it starts the next, so it does not work entity by
  // entity.
  EXPECT_EQ(sys->calls, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(e.has<ecs::core::EventAddComponent<Tick>>());
  EXPECT_FALSE(e.has<ecs::core::EventRemoveComponent<Tick>>());
}

TEST(IsAvailableSetViewSystemTest, ListenerHearsAddsThenRemovesAndEntitiesWithoutOneAreFine) {
  entities::World world;
  entities::Systems group(world);
  group.add(std::make_shared<ecs::game::systems::IsAvailableSetViewSystem>()).init();
  std::vector<bool> heard;
  entities::Entity listening = world.create();
  // The callback writes into a local list by reference, so each notification can be checked in the
  // order it was made.
  listening.get<IsAvailableListenerComponent>().Value = [&](bool v) { heard.push_back(v); };
  // Again remove is given before add, while the listener is expected to hear true and then false.
  listening.get<ecs::core::EventRemoveComponent<IsAvailableComponent>>();
  listening.get<ecs::core::EventAddComponent<IsAvailableComponent>>();
  // This entity has an event but no listener component. The system must pass over the missing
  // callback and still delete the event.
  entities::Entity silent = world.create();
  silent.get<ecs::core::EventAddComponent<IsAvailableComponent>>();
  group.run();
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_FALSE(silent.has<ecs::core::EventAddComponent<IsAvailableComponent>>());
  EXPECT_FALSE(listening.has<ecs::core::EventRemoveComponent<IsAvailableComponent>>());
  group.run();
  EXPECT_EQ(heard.size(), 2u);  // events are consumed
}

TEST(ElapsedTimeSystemTest, AddsTheFrameTimeAndLeavesTheTimerToTheSubclass) {
  engine::EngineConfig cfg;
  cfg.assets = BULWARK_TEST_ASSETS;
  // The system takes its step from the engine's clock, so an engine has to exist and have advanced
  // a frame before dt means anything.
  engine::Engine eng(cfg);
  entities::World world;
  entities::Systems group(world);
  group.add(std::make_shared<gc::DelayCleanUpSystem>()).init();
  entities::Entity e = world.create();
  // The delay is far longer than two frame steps, so the entity must not be marked as destroyed
  // within this test. Only the accumulation is looked at.
  EcsExtensions::AddTimer<IsDelayCleanUpComponent>(e).Delay = 100.f;
  eng.runFrame();  // advances the clock to one step
  group.run();
  // The group is run by hand and the engine clock does not move between the two runs, so the same
  // dt is added twice.
  group.run();
  const float dt = engine::Time::deltaTime();
  EXPECT_FLOAT_EQ(e.get<ecs::core::ElapsedTimeComponent<IsDelayCleanUpComponent>>().Value, 2 * dt);
  EXPECT_FALSE(e.has<IsDestroyedComponent>());
}

// Each base walks three entities; the first one it is handed destroys the other two. Neither may
// reach Execute (where any get throws and ends the frame's run).
struct Destroyer {
  // Handles of all entities in the test world, filled in by the test before the run.
  std::vector<entities::Entity> all;
  std::vector<bool> aliveAtExecute;
  // The entity's state is recorded before anything touches it, so a dead one would leave a false
  // in the list before get throws.
  void hit(entities::Entity e) {
    aliveAtExecute.push_back(e.isAlive());
    (void)e.get<EventA>();
    // The entity being handled is spared, because the base class still works on it after Execute
    // returns.
    for (entities::Entity other : all)
      if (other != e) other.destroy();
  }
};
struct Late {};
class DestroyOnEvent : public ecs::core::ReactiveSystem<EventA> {
 public:
  void Execute(entities::Entity e) override { d.hit(e); }
  Destroyer d;
};
class DestroyOnTwoEvents : public ecs::core::ReactiveSystem<ecs::core::EventAddComponent<Late>,
                                                           ecs::core::EventRemoveComponent<Late>> {
 public:
  void Execute(entities::Entity e, bool) override { d.hit(e); }
  Destroyer d;
};
class DestroyOnTimer : public ecs::core::ElapsedTimeSystem<Late> {
 public:
  void Execute(entities::Entity e) override { d.hit(e); }
  Destroyer d;
};

// Runs the same scenario against three system bases. Three entities qualify for the walk and the
// first one handled destroys the other two. The walk must check each entity again when its turn
// comes, because the filter matched it while it was still alive.
TEST(SystemBasesTest, EntityDestroyedEarlierInTheWalkIsSkipped) {
  struct Case {
    const char* what;
    std::shared_ptr<entities::ISystem> system;
    // A reference into the system itself. It lets the test fill the entity list and read the
    // results after the run, even though the cases are const and the system is held by its
    // interface.
    Destroyer& d;
    void (*give)(entities::Entity);
    // The two-event system walks twice, so its survivor is handled once for the add and once for
    // the remove, giving 2. The others walk once and give 1.
    size_t calls;  // on the survivor
  };
  // Kept under their concrete types, since the interface pointer in the table gives no access to
  // d.
  auto one = std::make_shared<DestroyOnEvent>();
  auto two = std::make_shared<DestroyOnTwoEvents>();
  auto timer = std::make_shared<DestroyOnTimer>();
  const Case cases[] = {
      {"reactive", one, one->d, [](entities::Entity) {}, 1},
      {"two-event reactive", two, two->d,
       [](entities::Entity e) {
         e.get<ecs::core::EventAddComponent<Late>>();
         e.get<ecs::core::EventRemoveComponent<Late>>();
       },
       2},
      {"elapsed time", timer, timer->d,
       [](entities::Entity e) {
         e.get<Late>();
         e.get<ecs::core::ElapsedTimeComponent<Late>>();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    entities::World world;
    entities::Systems group(world);
    group.add(c.system).init();
    for (int i = 0; i < 3; ++i) {
      entities::Entity e = world.create();
      // This event is what the plain reactive system walks on, which is why its own give function
      // is empty.
      e.get<EventA>().Value = i;
      c.give(e);
      c.d.all.push_back(e);
    }
    // A destroyed entity that reached Execute would make get throw, and the exception would come
    // out of run().
    ASSERT_NO_THROW(group.run());
    // Exactly as many entries as expected calls, each of them true: no call was made for a
    // destroyed entity and none was missed for the survivor.
    EXPECT_EQ(c.d.aliveAtExecute, std::vector<bool>(c.calls, true));
    EXPECT_EQ(world.entityCount(), 1u);
    EXPECT_FALSE(world.locked());
  }
}

// The system table is static state shared by the whole process, so registration has to tolerate
// being repeated. It must still refuse a second, different system for a row, since that would
// silently replace the first.
TEST(SystemTableTest, ARowSetTwiceToTheSameSystemIsKeptToAnotherIsAnError) {
  using ecs::core::ESystemRow;
  using ecs::core::SystemTable;
  // Fills the rows first. The checks below need GameTimerSystem's row to be taken already.
  ecs::registerEcsTypes();
  ASSERT_TRUE(SystemTable::IsSet(ESystemRow::GameTimerSystem));
  EXPECT_NO_THROW(SystemTable::SetSystem<gc::GameTimerSystem>(ESystemRow::GameTimerSystem));
  EXPECT_NO_THROW(ecs::registerEcsTypes());  // register functions may run again
  try {
    // The row is held by GameTimerSystem, so this must throw std::logic_error. Coming back
    // normally reaches FAIL on the next line.
    SystemTable::SetSystem<gc::DelayCleanUpSystem>(ESystemRow::GameTimerSystem);
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    const std::string what = e.what();
    // The message has to name the table, the row, the refused system and the one already in place,
    // so that a conflict can be traced from the text alone.
    EXPECT_NE(what.find("[SystemTable]"), std::string::npos) << what;
    EXPECT_NE(what.find("GameTimerSystem"), std::string::npos) << what;
    EXPECT_NE(what.find("DelayCleanUpSystem"), std::string::npos) << what;
    EXPECT_NE(what.find(di::typeName<gc::GameTimerSystem>()), std::string::npos) << what;
  }
  // the row still binds the first system
  di::Container c;
  // Binding into an empty container shows what the table holds after the refused call.
  SystemTable::BindAll(c);
  EXPECT_TRUE(c.hasOwnBinding<gc::GameTimerSystem>());
}

// ---- the game's own group ----

class PauseProbeView : public ecs::views::LinkableView, public ecs::views::IPause {
 public:
  void Pause() override { record("pause"); }
  void UnPause() override { record("unpause"); }
  std::vector<std::string> calls;
  std::vector<EGameStage> stageSeen;  // the applied stage at the moment of the call
  // Optional: while it is null only the calls are recorded and stageSeen stays empty.
  entities::World* world = nullptr;

 private:
  void record(const char* what) {
    calls.push_back(what);
    // Reads the stage component at the moment of the call, so the test can tell whether the view
    // was told before or after the new stage was applied.
    if (world) stageSeen.push_back(EcsExtensions::GetGameStage(*world).get<GameStageComponent>().Value);
  }
};

// Requests a stage from inside the run, as the combat systems do.
class StageRequester : public IEcsUpdateSystem {
 public:
  // Has to happen before a run that carries a request, because run() dereferences this pointer.
  void inject(entities::World& world) override { _world = &world; }
  void run() override {
    // The exchange empties the request as it is read, so one assignment by the test leads to one
    // stage request and later runs do nothing.
    if (request) EcsExtensions::SetStage(*_world, *std::exchange(request, std::nullopt));
  }
  std::optional<EGameStage> request;

 private:
  entities::World* _world = nullptr;
};

TEST(StageOrderTest, RequestMadeDuringARunIsSeenByThePauseHookOnTheOldStageAndAppliedInThatRun) {
  engine::Engine eng;
  entities::World world;
  entities::Systems group(world);
  auto requester = std::make_shared<StageRequester>();
  // The order is what is being tested. The requester adds the change, the pause system notifies
  // views while the old stage is still in place, and the stage system then applies the change and
  // removes the request.
  group.add(requester).add(std::make_shared<gc::GamePauseSystem>()).add(std::make_shared<gc::GameStageSystem>());
  group.init();
  entities::Entity stage = world.create();
  stage.get<GameStageComponent>().Value = EGameStage::Play;
  auto& view = engine::Object::create("Pausable")->addComponent<PauseProbeView>();
  view.world = &world;
  // The view is reached through an entity it is linked to. It needs no other component for the
  // pause system to find it.
  EcsExtensions::LinkView(world.create(), &view);

  requester->request = EGameStage::Pause;
  group.run();
  EXPECT_EQ(stage.get<GameStageComponent>().Value, EGameStage::Pause);
  EXPECT_FALSE(stage.has<ChangeStageComponent>());
  EXPECT_EQ(view.calls, std::vector<std::string>{"pause"});
  // The view saw Play although the stage is Pause after the run, so the notification came before
  // the change was applied.
  EXPECT_EQ(view.stageSeen, std::vector<EGameStage>{EGameStage::Play});
  group.run();  // nothing requested: nothing happens
  EXPECT_EQ(view.calls.size(), 1u);
}

class GameGroupTest : public LevelFixture {};

// Pins the whole run order of the game's group. Index 0 comes from the init list, 1 to 24 are the
// update rows and 25 to 28 the one-frame removers, 29 in all. Inserting a row shifts each later
// index by one.
TEST_F(GameGroupTest, InstallerBindsTheLandedSystemsInTableOrder) {
  loadLevel("TestLevel", false);
  const entities::Systems& group = bootstrap->Systems();
  // GameTimerSystem: once from the init list, once at its row among the update systems
  EXPECT_EQ(positionsOf<gc::GameTimerSystem>(group), (std::vector<size_t>{0, 3}));
  EXPECT_EQ(group.all()[0], group.all()[3]);  // one instance, twice
  EXPECT_EQ(positionsOf<ecs::game::systems::IsAvailableSetViewSystem>(group), std::vector<size_t>{1});
  EXPECT_EQ(positionsOf<ecs::game::systems::InstantiateSystem>(group), std::vector<size_t>{2});
  EXPECT_EQ(positionsOf<ecs::game::systems::camera::CameraInitSystem>(group), std::vector<size_t>{4});
  EXPECT_EQ(positionsOf<ecs::game::systems::camera::CameraResizeSystem>(group), std::vector<size_t>{5});
  namespace links = ecs::game::systems::links;
  namespace triggers = ecs::game::systems::triggers;
  namespace combat = ecs::game::systems::combat;
  EXPECT_EQ(positionsOf<ecs::game::systems::LevelStartSystem>(group), std::vector<size_t>{6});
  EXPECT_EQ(positionsOf<links::TransformTranslateSystem>(group), std::vector<size_t>{7});
  EXPECT_EQ(positionsOf<combat::PlayerInputSystem>(group), std::vector<size_t>{8});
  EXPECT_EQ(positionsOf<links::NavMeshLinkListener>(group), std::vector<size_t>{9});
  EXPECT_EQ(positionsOf<links::NavMeshLinkLerpSystem>(group), std::vector<size_t>{10});
  EXPECT_EQ(positionsOf<triggers::TriggersDistanceSystem>(group), std::vector<size_t>{11});
  EXPECT_EQ(positionsOf<triggers::TriggerActivateSystem>(group), std::vector<size_t>{12});
  EXPECT_EQ(positionsOf<combat::NpcStateSystem>(group), std::vector<size_t>{13});
  EXPECT_EQ(positionsOf<combat::NpcActionsSystem>(group), std::vector<size_t>{14});
  EXPECT_EQ(positionsOf<combat::PlayerActionsSystem>(group), std::vector<size_t>{15});
  EXPECT_EQ(positionsOf<combat::LevelStateSystem>(group), std::vector<size_t>{16});
  EXPECT_EQ(positionsOf<combat::DamageRegisterSystem>(group), std::vector<size_t>{17});
  EXPECT_EQ(positionsOf<combat::DeathSystem>(group), std::vector<size_t>{18});
  EXPECT_EQ(positionsOf<combat::PlayerInputCleanUpSystem>(group), std::vector<size_t>{19});
  EXPECT_EQ(positionsOf<gc::DelayCleanUpSystem>(group), std::vector<size_t>{20});
  EXPECT_EQ(positionsOf<ecs::game::systems::LevelEndSystem>(group), std::vector<size_t>{21});
  // Pause and stage come after the gameplay systems, so a stage requested by any of those is
  // announced and applied in the same run.
  EXPECT_EQ(positionsOf<gc::GamePauseSystem>(group), std::vector<size_t>{22});
  EXPECT_EQ(positionsOf<gc::GameStageSystem>(group), std::vector<size_t>{23});
  EXPECT_EQ(positionsOf<gc::CleanUpSystem>(group), std::vector<size_t>{24});
  // The removers close the group, so a component raised by any system above is still visible to
  // the systems after it within that run.
  EXPECT_EQ(positionsOf<entities::OneFrameSystem<TimerTickEventComponent>>(group), std::vector<size_t>{25});
  EXPECT_EQ(positionsOf<entities::OneFrameSystem<PointerUpComponent>>(group), std::vector<size_t>{26});
  EXPECT_EQ(positionsOf<entities::OneFrameSystem<PointerDragComponent>>(group), std::vector<size_t>{27});
  EXPECT_EQ(positionsOf<entities::OneFrameSystem<PointerDownComponent>>(group), std::vector<size_t>{28});
  EXPECT_EQ(group.size(), 29u);
}

TEST_F(GameGroupTest, OmittedRowIsLeftOutOnlyWhileItsGuardLives) {
  {
    // The guard has to exist before the level is loaded, since the group is put together during
    // loading. Leaving the scope restores the row.
    ecs::core::SystemTable::OmitRow noReferee(ecs::core::ESystemRow::LevelStateSystem);
    loadLevel("TestLevel", false);
    EXPECT_TRUE(positionsOf<ecs::game::systems::combat::LevelStateSystem>(bootstrap->Systems()).empty());
    // One less than the full group of 29.
    EXPECT_EQ(bootstrap->Systems().size(), 28u);
  }
  EXPECT_TRUE(ecs::core::SystemTable::IsSet(ecs::core::ESystemRow::LevelStateSystem));
}

TEST_F(GameGroupTest, ClockRunsTwicePerFrameAtHalfStepsOnlyInPlay) {
  loadLevel();
  entities::Entity clock = world->create();
  // 0 minutes and 58 seconds: close enough to a minute for the test to cross from seconds into "01
  // : 00".
  clock.get<TimerComponent>().Value = ecs::game::components::Timer(0, 58, 0);
  std::vector<int> heard;
  clock.get<ListenerComponent<ecs::game::components::Timer>>().Action = [&](ecs::game::components::Timer t) {
    heard.push_back(t.ToInt());
  };
  // initialise again, as a restored level would, so the clock starts from the saved value
  auto timer = std::dynamic_pointer_cast<gc::GameTimerSystem>(bootstrap->Systems().all()[0]);
  timer->init();
  EXPECT_FLOAT_EQ(timer->Timer(), 58.f);

  eng().runFrames(10);  // Start stage: the clock stands still
  EXPECT_FLOAT_EQ(timer->Timer(), 58.f);
  EXPECT_TRUE(heard.empty());

  EcsExtensions::SetStage(*world, EGameStage::Play);
  // The stage system sits behind both clock positions in the group, so the clock does not advance
  // in this frame and the count of steps starts with the next one.
  eng().runFrame();  // the stage is applied at the end of this run
  const float dt = engine::Time::deltaTime();
  int ticks = 0;
  for (int frame = 0; frame < 180; ++frame) {
    eng().runFrame();
    // the tick event lives only inside the run that raised it
    EXPECT_FALSE(clock.has<TimerTickEventComponent>());
    ticks = static_cast<int>(heard.size());
  }
  // one frame time per frame, in two half steps; a tick for each new whole second
  float expected = 58.f;
  std::vector<int> expectedHeard;
  int last = 58;
  for (int i = 0; i < 360; ++i) {
    expected += dt * 0.5f;
    // The cast cuts off the fraction: 58.99 is still second 58, and a tick is expected only when
    // the whole number changes.
    const int second = static_cast<int>(expected);
    if (second != last) expectedHeard.push_back(last = second);
  }
  EXPECT_FLOAT_EQ(timer->Timer(), expected);
  EXPECT_EQ(ticks, static_cast<int>(expectedHeard.size()));
  EXPECT_EQ(heard, expectedHeard);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], 59);
  EXPECT_EQ(heard[1], 60);
  // Allows for rounding: if the sum of the steps ends just below 61, the clock still shows "01 :
  // 00".
  EXPECT_EQ(clock.get<TimerComponent>().Value.ToString(), last >= 61 ? "01 : 01" : "01 : 00");

  EcsExtensions::SetStage(*world, EGameStage::Pause);
  eng().runFrame();
  // Read after the frame that applies the pause, because the clock systems run ahead of the stage
  // system and may still advance in that frame.
  const float paused = timer->Timer();
  eng().runFrames(120);
  EXPECT_FLOAT_EQ(timer->Timer(), paused);
  EXPECT_EQ(heard.size(), expectedHeard.size());
}

TEST_F(GameGroupTest, StageRequestsKeepTheLastValueAndViewsPauseAndResume) {
  loadLevel();
  auto& obj = *engine::Object::create("Pausable");
  auto& view = obj.addComponent<PauseProbeView>();
  EcsExtensions::LinkView(world->create(), &view);
  auto pause = context->container().resolve<ecs::services::IPauseService>();

  // Each step makes its requests between two frames and then runs one frame. When there are
  // several, the last one wins: Pause then Play gives a single "unpause", with no "pause" before
  // it. Any applied stage other than Pause calls UnPause, even if the stage was already Play.
  // Without a request the stage stays and the view hears nothing.
  struct Step {
    std::vector<EGameStage> requests;  // made between two frames
    EGameStage applied;
    std::vector<std::string> viewCalls;
  } steps[] = {
      {{EGameStage::Play}, EGameStage::Play, {"unpause"}},
      {{EGameStage::Pause, EGameStage::Play}, EGameStage::Play, {"unpause"}},
      {{EGameStage::Play, EGameStage::Pause}, EGameStage::Pause, {"pause"}},
      {{EGameStage::Complete}, EGameStage::Complete, {"unpause"}},
      {{EGameStage::Lose}, EGameStage::Lose, {"unpause"}},
      {{}, EGameStage::Lose, {}},
  };
  for (const Step& s : steps) {
    view.calls.clear();
    for (EGameStage r : s.requests) {
      // Pause and Play go through the pause service and the other stages directly through
      // SetStage, so both ways of asking are shown to end in the same request.
      if (r == EGameStage::Pause) pause->PauseGame(true);
      else if (r == EGameStage::Play) pause->PauseGame(false);
      else EcsExtensions::SetStage(*world, r);
    }
    eng().runFrame();
    EXPECT_EQ(stage(), s.applied);
    EXPECT_EQ(view.calls, s.viewCalls);
    EXPECT_FALSE(first<GameStageComponent>().has<ChangeStageComponent>());  // consumed in the same run
  }
}

TEST_F(GameGroupTest, PointerComponentsSetBetweenRunsLiveForOneWholeRun) {
  loadLevel();
  entities::Entity input = EcsExtensions::GetEntity<InputComponent>(*world);
  ASSERT_FALSE(input.isNull());
  // Set between frames, so the whole next run can see them before the removers at its end take
  // them off.
  input.get<PointerDownComponent>().Position = {10, 20};
  input.get<PointerDragComponent>().Position = {11, 21, 0};
  input.get<PointerUpComponent>().Position = {12, 22};
  eng().runFrame();
  EXPECT_FALSE(input.has<PointerDownComponent>());
  EXPECT_FALSE(input.has<PointerDragComponent>());
  EXPECT_FALSE(input.has<PointerUpComponent>());
  // Only the pointer components are removed. The entity that carries them has to survive for later
  // input.
  EXPECT_TRUE(input.has<InputComponent>());
}

TEST_F(GameGroupTest, MarkedEntitiesGoAtTheEndOfTheSameRunWithTheirViews) {
  loadLevel();
  auto* obj = engine::Object::create("Doomed");
  auto& view = obj->addComponent<ecs::views::LinkableView>();
  entities::Entity e = world->create();
  EcsExtensions::LinkView(e, &view);
  // An entity without a view, to show that clean-up does not depend on one being linked.
  entities::Entity bare = world->create();
  bare.get<IsDestroyedComponent>();
  e.get<IsDestroyedComponent>();
  // The object is gone after the frame, so the raw pointer can't be used to check it. The weak
  // reference turns empty instead.
  engine::WeakRef<engine::Object> ref(obj);
  eng().runFrame();
  EXPECT_FALSE(e.isAlive());
  EXPECT_FALSE(bare.isAlive());
  EXPECT_FALSE(ref);  // destroyed at the end of the frame
}

}  // namespace
}  // namespace ecs_test

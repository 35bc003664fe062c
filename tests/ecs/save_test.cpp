// The level snapshot: its stored form, writing it from the entities, and a level that restores from it
// and plays on, or is built from the scene when the snapshot does not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ecs/level_fixture.hpp"
#include "ecs/save/game_initialize_system.hpp"
#include "ecs/save/game_state.hpp"
#include "ecs/save/game_state_installer.hpp"
#include "ecs/save/resume_gate.hpp"
#include "di/engine_context.hpp"
#include "ecs/save/save_game_system.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/views/camera_view.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/core/log.hpp"
#include "persistence/dao/idao.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "persistence/services/game_state_service.hpp"
#include "persistence/services/storage_executors.hpp"
#include "persistence/support.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace ecs_test {
namespace {

using runtime::services::game_state::data::GameState;
using runtime::services::game_state::data::SaveState;
using Codec = orb_utils::json::RecordCodec<GameState>;
using Service = runtime::services::game_state::impl::GameStateService<GameState>;
using ecs::utils::EcsExtensions;
using ecs::utils::Uid;

// Snapshots are compared by their stored text, so a check also covers which members are written
// and in what order.
std::string Text(const GameState& s) { return Codec::Write(s, orb_utils::json::JsonStyle::Settings); }

// Keeps every saved record, so a test sees each write.
class RecordingDao final : public orb_utils::dao::IDao<GameState> {
 public:
  // Stores text and not the object, so a later Load goes through the codec as a real file would.
  void Save(const GameState& r) override { saves.push_back(Text(r)); }
  void Save(GameState&& r) override { Save(static_cast<const GameState&>(r)); }
  // Returns the newest record, or none if nothing was saved. Text that can't be parsed makes it
  // throw, which one test below relies on.
  std::optional<GameState> Load() override {
    if (saves.empty()) return std::nullopt;
    return Codec::Read(saves.back());
  }
  void Remove() override { saves.clear(); }
  // Only the reason is noted. The record stays in saves, so a test can count how often a snapshot
  // was refused.
  void KeepAside(std::string_view reason) override { keptAside.emplace_back(reason); }
  std::vector<std::string> saves;
  std::vector<std::string> keptAside;
};

// Checks the stored form in both directions: state to text, then text to state and back to the
// same text. Members that are unset or hold their default are left out, which is why uid 0 becomes
// an empty object and a timer of 2 minutes 5 seconds has only two members.
TEST(SnapshotFormat, MembersAsStoredAndBack) {
  struct Case {
    const char* what;
    SaveState state;
    const char* json;
  };
  SaveState knight;
  knight.Prefab = "Player";
  knight.Uid = Uid(1);
  // The awkward case: the identifier is present but its value is the default. It has to stay
  // distinct from a record with no identifier.
  SaveState zero;
  zero.Uid = Uid(0);
  SaveState placed;
  placed.Position = engine::Vec3(1.5f, 2.f, -3.f);
  placed.Rotation = engine::Quat(1.f, 0.f, 0.f, 0.f);  // w first: stored as x|y|z|w
  placed.Timer = ecs::game::components::Timer(2, 5, 0);
  const Case cases[] = {
      {"knight", knight, R"({"SaveState":[{"Prefab":"Player","Uid":{"_value":1}}]})"},
      {"uid 0 keeps its object, not its value", zero, R"({"SaveState":[{"Uid":{}}]})"},
      {"placement and timer", placed,
       R"({"SaveState":[{"Timer":{"Minutes":2,"Seconds":5},"Rotation":"0|0|0|1","Position":"1.5|2|-3"}]})"},
  };
  for (const Case& c : cases) {
    GameState s;
    s.SaveState.push_back(c.state);
    EXPECT_EQ(Text(s), c.json) << c.what;
    GameState back = Codec::Read(c.json);
    ASSERT_EQ(back.SaveState.size(), 1u) << c.what;
    EXPECT_EQ(Text(back), c.json) << c.what;
    // Tells an empty "Uid" object, which is uid 0, from a missing one, which is no identifier at
    // all.
    EXPECT_EQ(back.SaveState[0].Uid.has_value(), c.state.Uid.has_value()) << c.what;
  }
  GameState z = Codec::Read(R"({"SaveState":[{"Uid":{}, "IsCamera": false}]})");
  EXPECT_EQ(z.SaveState[0].Uid, Uid(0));
  GameState named;
  named.Scene = "Level_03";
  EXPECT_EQ(Text(named), R"({"SaveState":[],"Scene":"Level_03"})");
  // A snapshot without the member reads back as having no scene, not as an empty name.
  EXPECT_FALSE(Codec::Read(R"({"SaveState":[]})").Scene.has_value());
}

TEST(SnapshotFormat, BadInputRaisesAndTheServiceGivesAnEmptySnapshot) {
  // 20000 nested arrays: the parser has to stop with an error instead of recursing until the stack
  // runs out.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  // Covers empty and cut-off text, binary data, numbers out of range and values of the wrong type.
  // The binary case gives its length of 11 explicitly, because it starts with a zero byte that
  // would otherwise end the string.
  const std::string cases[] = {
      "",
      R"({"SaveState":[{"Prefab":"Pl)",
      std::string("\x00\xff\x1f\x8b binary", 11),
      deep,
      R"({"SaveState":[{"Uid":{"_value":99999999999999999999}}]})",
      R"({"SaveState":[{"Timer":{"Hours":1e400}}]})",
      R"({"SaveState":{"Prefab":"Player"}})",
      R"({"SaveState":[{"Position":"1|2"}]})",
      R"({"SaveState":[{"Uid":"Uid #1"}]})",
      R"({"SaveState":[],"Scene":7})",
      "[1,2,3]",
  };
  for (const std::string& text : cases) {
    EXPECT_ANY_THROW(Codec::Read(text)) << text.substr(0, 60);
    auto dao = std::make_shared<RecordingDao>();
    dao->saves.push_back(text);
    // The real storage objects give none for what they can't read; stand in for that here.
    struct Guard : orb_utils::dao::IDao<GameState> {
      std::shared_ptr<RecordingDao> inner;
      void Save(const GameState& r) override { inner->Save(r); }
      void Save(GameState&& r) override { inner->Save(std::move(r)); }
      std::optional<GameState> Load() override {
        // Turns the codec's exception into "nothing stored", and the service must then answer with
        // an empty snapshot.
        try {
          return inner->Load();
        } catch (const std::exception&) {
          return std::nullopt;
        }
      }
      void Remove() override { inner->Remove(); }
    };
    auto guard = std::make_shared<Guard>();
    guard->inner = dao;
    Service service(guard);
    // Loading happens through Initialize, so it has to come before GetData.
    service.Initialize();
    EXPECT_TRUE(service.GetData().SaveState.empty());
  }
}

TEST(SnapshotEntities, WriteAndReadStateCopyOnlyWhatIsThere) {
  entities::World world;
  entities::Entity e = world.create();
  e.get<UIdComponent>().Value = Uid(4);
  e.get<PositionComponent>().Value = engine::Vec3(1, 2, 3);
  e.get<TimerComponent>().Value = ecs::game::components::Timer(1, 2, 0);
  SaveState s;
  // Copies only components the entity already has. Prefab and Rotation are missing here and must
  // stay unset instead of being filled with defaults.
  s.WriteState(e);
  EXPECT_EQ(s.Uid, Uid(4));
  EXPECT_EQ(s.Position, engine::Vec3(1, 2, 3));
  EXPECT_FALSE(s.Prefab.has_value());
  EXPECT_FALSE(s.Rotation.has_value());

  // Without a template: no template, no add event, hence no view.
  entities::Entity copy = world.create();
  s.ReadState(copy);
  EXPECT_EQ(copy.get<UIdComponent>().Value, Uid(4));
  EXPECT_EQ(copy.get<TimerComponent>().Value.ToInt(), ecs::game::components::Timer(1, 2, 0).ToInt());
  EXPECT_FALSE(copy.has<PrefabComponent>());
  EXPECT_FALSE(copy.has<ecs::core::EventAddComponent<PrefabComponent>>());
  EXPECT_FALSE(copy.has<RotationComponent>());

  // The template is the only difference from the copy above. With it, ReadState also adds the add
  // event that leads to a view being spawned.
  s.Prefab = "Player";
  entities::Entity withView = world.create();
  s.ReadState(withView);
  EXPECT_EQ(withView.get<PrefabComponent>().Value, "Player");
  EXPECT_TRUE(withView.has<ecs::core::EventAddComponent<PrefabComponent>>());
}

// A level scene whose game context has the snapshot service and the two systems in their rows.
class SaveLevelTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ecs::save::registerSaveTypes();
  }

  // `resume`: the player chose to resume (as the splash's question lets them), so a snapshot of this
  // scene may restore.
  void load(std::shared_ptr<orb_utils::dao::IDao<GameState>> dao, const std::string& scene = "TestLevel",
            bool resume = true) {
    // Identifiers start over with each load. The tests address objects as byUid(0) to byUid(5),
    // which works only if the scene hands out the same numbers each time.
    ecs::utils::UidGenerator::Clear();
    service = std::make_shared<Service>(std::move(dao));
    service->Initialize();
    // Has to be done before the scene loads. If no gate is bound, the step is skipped.
    if (auto gate = di::ProjectContext::ensure().container().tryResolve<ecs::save::ResumeGate>(); gate && resume)
      gate->Allow(scene);
    eng().scenes().loadScene(scene);
    context = di::SceneContext::find("[GAME CONTEXT]");
    ASSERT_NE(context, nullptr);
    // The installer captures this local pointer, so it keeps the service of this load even if the
    // member is replaced by a later one.
    auto svc = service;
    // Installers take effect in run(), so this one is appended before that call and the world is
    // resolved only after it.
    context->installers.push_back(std::make_unique<di::FunctionInstaller>([svc](di::Container& c) {
      bindLevelServices(c);
      c.bind<runtime::services::game_state::IGameStateService<GameState>>().fromInstance(svc);
    }));
    context->run();
    world = context->container().resolve<entities::World>();
    init = context->container().resolve<ecs::game::systems::GameInitializeSystem>();
  }

  template <class T>
  size_t count() {
    return world->filter<entities::Inc<T>>().count();
  }
  // Gives a null entity when no entity carries the identifier, as the check for the lost trigger
  // shows.
  entities::Entity byUid(int uid) { return EcsExtensions::GetEntityWithUid(*world, Uid(uid)); }
  // Puts each request on an entity of its own, so asking for two leads to two saves in one run.
  void requestSave(int entities = 1) {
    for (int i = 0; i < entities; ++i) world->create().get<SaveGameEventComponent>();
  }

  // Plays a level built from the scene until its views exist, moves things, and saves.
  std::shared_ptr<RecordingDao> PlayAndSave() {
    auto dao = std::make_shared<RecordingDao>();
    load(dao);
    // The views have to be spawned before saving, because the knight's position is taken from its
    // view.
    eng().runFrames(2);
    entities::Entity knight = byUid(1);
    knight.get<PositionComponent>().Value = engine::Vec3(0, 0, 12);
    knight.get<RotationComponent>().Value = glm::angleAxis(glm::radians(90.f), engine::Vec3(0, 1, 0));
    // Entity 0 is the camera, and it carries the level clock as well.
    byUid(0).get<TimerComponent>().Value = ecs::game::components::Timer(0, 5, 0);
    byUid(3).get<IsDestroyedComponent>();  // gone before the save
    // Runs the clean-up, so trigger 3 is already gone when the save is requested in the next
    // frame.
    eng().runFrame();
    requestSave(2);
    eng().runFrame();
    return dao;
  }


  std::shared_ptr<Service> service;
  di::SceneContext* context = nullptr;
  std::shared_ptr<entities::World> world;
  std::shared_ptr<ecs::game::systems::GameInitializeSystem> init;
};

TEST_F(SaveLevelTest, NoSnapshotBuildsTheSceneWithOneGameStage) {
  load(std::make_shared<RecordingDao>());
  EXPECT_FALSE(init->Restored());
  EXPECT_EQ(count<GameStageComponent>(), 1u);
  // The scene itself has six identified objects, 0 to 5. A level restored from PlayAndSave ends up
  // with five.
  EXPECT_EQ(count<UIdComponent>(), 6u);
  EXPECT_EQ(count<InputComponent>(), 1u);
  EXPECT_EQ(count<LevelStateComponent>(), 1u);
}

TEST_F(SaveLevelTest, TwoRequestsInOneRunWriteTheSameSnapshotTwice) {
  auto dao = PlayAndSave();
  ASSERT_EQ(dao->saves.size(), 2u);
  // Nothing changes between the two requests of one run, so the texts must match exactly.
  EXPECT_EQ(dao->saves[0], dao->saves[1]);
  GameState s = Codec::Read(dao->saves[0]);
  EXPECT_EQ(s.Scene, "TestLevel");
  // Only entities with identifiers, in filter order; the destroyed trigger is not among them.
  std::vector<int> uids;
  for (const auto& r : s.SaveState) uids.push_back(r.Uid->Value());
  std::sort(uids.begin(), uids.end());
  EXPECT_EQ(uids, (std::vector<int>{0, 1, 2, 4, 5}));
  // The camera comes first and the knight second. Tests that edit a snapshot by index depend on
  // this.
  EXPECT_EQ(s.SaveState[0].Prefab, "Camera");
  EXPECT_EQ(s.SaveState[1].Prefab, "Player");
  // the knight where its view stands, not the position component
  ASSERT_TRUE(s.SaveState[1].Position.has_value());
  EXPECT_EQ(*s.SaveState[1].Position, EcsExtensions::GetView<ecs::views::LinkableView>(byUid(1))->Transform().position());
  EXPECT_FALSE(s.SaveState[2].Prefab.has_value());
  EXPECT_EQ(count<SaveGameEventComponent>(), 0u);
}

TEST_F(SaveLevelTest, RestoredLevelIsWholeAndPlaysOn) {
  auto dao = PlayAndSave();
  const std::string saved = dao->saves.back();
  // The old engine goes before the new one is set up. Only the saved text is carried over, in a
  // fresh store, so that later saves can be told from the first.
  _engine.reset();  // a new run of the game
  EngineFixture::SetUp();
  auto again = std::make_shared<RecordingDao>();
  again->saves.push_back(saved);
  load(again);
  ASSERT_TRUE(init->Restored());

  // What the systems look up is there again, once.
  EXPECT_EQ(count<GameStageComponent>(), 1u);
  EXPECT_EQ(count<InputComponent>(), 1u);
  EXPECT_EQ(count<LevelStateComponent>(), 1u);
  EXPECT_EQ(count<CameraComponent>(), 1u);
  EXPECT_TRUE(byUid(0).has<CameraComponent>());  // the camera keeps its identifier
  EXPECT_TRUE(byUid(1).has<PlayerComponent>());
  entities::Entity knight = byUid(1);
  const engine::Vec3 savedAt = *Codec::Read(saved).SaveState[1].Position;
  EXPECT_EQ(knight.get<PositionComponent>().Value, savedAt);
  EXPECT_EQ(knight.get<EventSetPositionComponent>().Value, savedAt);
  EXPECT_TRUE(knight.has<EventSetRotationComponent>());
  entities::Entity trigger = byUid(2);
  EXPECT_TRUE(trigger.has<DistanceTriggerComponent>());
  auto* view = EcsExtensions::GetView<ecs::views::DistanceTriggerView>(trigger);
  ASSERT_NE(view, nullptr);
  // The link has to work both ways: the entity finds its view, and the view points back at the
  // restored entity.
  EXPECT_EQ(view->Entity, trigger);
  EXPECT_GT(byUid(4).get<NavMeshLinkComponent>().Duration, 0.f);

  // It plays: views spawn, the trigger that was gone goes with its view, the clock runs on from
  // its saved time.
  eng().runFrames(2);
  EXPECT_NE(EcsExtensions::GetView<ecs::views::CameraView>(byUid(0)), nullptr);
  EXPECT_NE(EcsExtensions::GetView<ecs::views::LinkableView>(byUid(1)), nullptr);
  EXPECT_TRUE(byUid(3).isNull());
  // The scene places two distance triggers. The snapshot lacks trigger 3, so restoring has to take
  // away its view as well.
  EXPECT_EQ(engine::scenes().findObjectsOfType<ecs::views::DistanceTriggerView>(true).size(), 1u);
  EcsExtensions::SetStage(*world, EGameStage::Play);
  eng().runFrames(150);
  EXPECT_EQ(EcsExtensions::GetGameStage(*world).get<GameStageComponent>().Value, EGameStage::Play);
  // The clock was saved at 5 seconds and moves only in Play, so 7 or more shows that it went on
  // from the saved value. A lower bound is enough here.
  EXPECT_GE(byUid(0).get<TimerComponent>().Value.ToInt(), 7);
  // and saves again, the same entities
  requestSave();
  eng().runFrame();
  GameState next = Codec::Read(again->saves.back());
  // Still five: saving a restored level neither brings back the lost trigger nor adds entities of
  // its own.
  EXPECT_EQ(next.SaveState.size(), 5u);
}

// Each case spoils a good snapshot in one way, and the level must then be built entirely from the
// scene. A snapshot of another or an unnamed scene is passed over quietly. One that names this
// scene but doesn't match its objects is reported as an error and kept aside.
TEST_F(SaveLevelTest, SnapshotThatDoesNotFitBuildsTheScene) {
  auto dao = PlayAndSave();
  const GameState good = Codec::Read(dao->saves.back());
  struct Case {
    const char* what;
    void (*change)(GameState&);
    bool warns;
    const char* missing = nullptr;  // named in the warning
  } cases[] = {
      {"another level", [](GameState& s) { s.Scene = "Level_02"; }, false},
      {"an old file without the scene", [](GameState& s) { s.Scene.reset(); }, false},
      {"unknown identifier", [](GameState& s) { s.SaveState[2].Uid = Uid(77); }, true},
      {"no identifier", [](GameState& s) { s.SaveState[2].Uid.reset(); }, true},
      {"identifier twice", [](GameState& s) { s.SaveState[2].Uid = Uid(1); }, true},
      {"another template", [](GameState& s) { s.SaveState[1].Prefab = "Camera"; }, true},
      {"template lost", [](GameState& s) { s.SaveState[0].Prefab.reset(); }, true},
      {"only one object",
       [](GameState& s) {
         // Dropping the first two records removes camera and knight, and the resize leaves only
         // the record of object 2. Both missing objects must then be named in one message.
         s.SaveState.erase(s.SaveState.begin(), s.SaveState.begin() + 2);
         s.SaveState.resize(1);
       },
       true, "no record of the knight (Uid #1), the camera (Uid #0)"},
      {"no knight", [](GameState& s) { s.SaveState.erase(s.SaveState.begin() + 1); }, true,
       "no record of the knight (Uid #1))"},
      {"no camera", [](GameState& s) { s.SaveState.erase(s.SaveState.begin()); }, true,
       "no record of the camera (Uid #0))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameState bad = good;
    c.change(bad);
    _engine.reset();
    EngineFixture::SetUp();
    auto d = std::make_shared<RecordingDao>();
    d->saves.push_back(Text(bad));
    // Starts before the load, because the message is written while the level is being built.
    engine::LogCapture log;
    load(d);
    EXPECT_FALSE(init->Restored());
    EXPECT_EQ(log.contains(engine::LogLevel::Error, "[GameInitializeSystem] The snapshot does not fit"),
              c.warns);
    // a snapshot that doesn't fit is kept aside; one of another level is simply not for this one
    EXPECT_EQ(d->keptAside.size(), c.warns ? 1u : 0u);
    if (c.missing) {
      EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.missing)) << c.missing;
    }
    EXPECT_EQ(count<GameStageComponent>(), 1u);
    EXPECT_EQ(count<UIdComponent>(), 6u);
    EXPECT_EQ(count<InputComponent>(), 1u);
    // The position component would come from a restored record. Its absence shows that nothing of
    // the refused snapshot was applied before the scene was built.
    EXPECT_FALSE(byUid(1).has<PositionComponent>());
    eng().runFrames(2);
    EXPECT_NE(EcsExtensions::GetView<ecs::views::LinkableView>(byUid(1)), nullptr);
  }
}


// Hostile save folders. Each case plants something at a save path, then a fresh run loads the level
// and the player data from real files and saves both. Checked: what was loaded, what was kept aside
// as ".bad", that nothing outside the data folder changed, and that the saves landed.
TEST_F(SaveLevelTest, HostileSaveFoldersLoadWhatIsGoodKeepTheRestAsideAndTheNextSaveLands) {
  using PlayerDataService = runtime::services::common_player_data::impl::CommonPlayerDataService;
  using PlayerData = runtime::services::common_player_data::data::CommonPlayerData;
  using SnapshotDao = utils::thread_local_storage::ThreadedLocalStorageDao<GameState>;
  using ProgressDao = orb_utils::dao::LocalStorageDao<PlayerData>;
  namespace fs = std::filesystem;
  const std::string good = PlayAndSave()->saves.back();
  // Well-formed and for the right scene, but without camera and knight. It passes the storage
  // layer and is refused only when compared with the scene.
  const std::string partial = R"({"SaveState":[{"Uid":{"_value":2}}],"Scene":"TestLevel"})";
  const std::string progress = R"({"Level":4,"Money":50})";

  test_support::TempDir root, outside;
  const fs::path files = root / "files";
  const fs::path victim = outside / "victim";
  // Trailing spaces keep the JSON valid, so size is the only reason to refuse it. The size asked
  // for must not be below the text's length, or the unsigned subtraction wraps.
  auto padded = [](std::string text, size_t size) { return text + std::string(size - text.size(), ' '); };
  // each replaces what stands at the path
  auto dir = [](const fs::path& p) {
    // The inner folder makes the directory non-empty, so a plain remove cannot clear it out of the
    // way.
    fs::remove(p);
    fs::create_directories(p / "inside");
  };
  auto fifo = [](const fs::path& p) {
    fs::remove(p);
    // Opening a FIFO for reading normally blocks until a writer appears, so code that just opens
    // the path would hang here.
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  };
  auto link = [&](const fs::path& p) {
    fs::remove(p);
    // The link points at a file outside the data folder. Writing through it would change that
    // file, which the end of each case checks.
    fs::create_symlink(victim, p);
  };
  using Plant = std::function<void(const fs::path& root)>;
  struct Case {
    const char* what;
    Plant before;        // at the start of the run
    Plant afterLoad;     // during the run, before the saves
    bool restored;       // the level came from a snapshot
    int money;           // progress loaded
    // Paths relative to the data folder, the full set expected: an extra file set aside fails the
    // case just as a missing one does.
    std::set<std::string> bad;
  };
  // A spoiled snapshot still restores, because the good ".old" copy takes over. Progress has no
  // such copy, so spoiling it gives the starting 300 instead of the stored 50. The partial
  // snapshot can be read, so ".old" is not tried and the scene is built. Links planted after
  // loading are met by the save itself, which clears them without setting anything aside.
  const Case cases[] = {
      {"directory at the snapshot", [&](const fs::path& r) { dir(r / "files/gameState"); }, {}, true, 50,
       {"files/gameState.bad"}},
      {"directory at its .old", [&](const fs::path& r) { dir(r / "files/gameState.old"); }, {}, true, 50,
       {"files/gameState.old.bad"}},
      {"directory at its .new", [&](const fs::path& r) { dir(r / "files/gameState.new"); }, {}, true, 50,
       {"files/gameState.new.bad"}},
      {"directory at the progress", [&](const fs::path& r) { dir(r / "filescommonPlayerData"); }, {}, true, 300,
       {"filescommonPlayerData.bad"}},
      {"directory at its .tmp", [&](const fs::path& r) { dir(r / "filescommonPlayerData.tmp"); }, {}, true, 50,
       {"filescommonPlayerData.tmp.bad"}},
      {"FIFO at the snapshot", [&](const fs::path& r) { fifo(r / "files/gameState"); }, {}, true, 50,
       {"files/gameState.bad"}},
      {"FIFO at the progress", [&](const fs::path& r) { fifo(r / "filescommonPlayerData"); }, {}, true, 300,
       {"filescommonPlayerData.bad"}},
      {"snapshot over the cap",
       [&](const fs::path& r) { test_support::WriteFile(r / "files/gameState", padded(good, SnapshotDao::DEFAULT_MAX_FILE_BYTES + 1)); },
       {}, true, 50, {"files/gameState.bad"}},
      {"progress over the cap",
       [&](const fs::path& r) {
         test_support::WriteFile(r / "filescommonPlayerData", padded(progress, ProgressDao::DEFAULT_MAX_FILE_BYTES + 1));
       },
       {}, true, 300, {"filescommonPlayerData.bad"}},
      {"link at the snapshot's .new", [&](const fs::path& r) { link(r / "files/gameState.new"); }, {}, true, 50,
       {"files/gameState.new.bad"}},
      {"link at the progress's .tmp", [&](const fs::path& r) { link(r / "filescommonPlayerData.tmp"); }, {}, true, 50,
       {"filescommonPlayerData.tmp.bad"}},
      {"link at the snapshot's .new during the run", {}, [&](const fs::path& r) { link(r / "files/gameState.new"); },
       true, 50, {}},
      {"link at the progress's .tmp during the run", {},
       [&](const fs::path& r) { link(r / "filescommonPlayerData.tmp"); }, true, 50, {}},
      {"level out of range",
       [&](const fs::path& r) { test_support::WriteFile(r / "filescommonPlayerData", R"({"Level":1,"Money":777})"); }, {},
       true, 300, {"filescommonPlayerData.bad"}},
      {"partial snapshot", [&](const fs::path& r) { test_support::WriteFile(r / "files/gameState", partial); }, {},
       false, 50, {"files/gameState.bad"}},
  };
  // Searches subfolders too, because the snapshot lives in "files" while the progress file lies
  // beside that folder.
  auto badNames = [&] {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root.path()))
      if (entry.path().filename().string().find(".bad") != std::string::npos)
        found.insert(entry.path().lexically_relative(root.path()).string());
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty data folder, so nothing set aside by the previous one is
    // counted again.
    for (const auto& entry : fs::directory_iterator(root.path())) fs::remove_all(entry.path());
    fs::create_directories(files);
    test_support::WriteFile(files / "gameState", good);
    test_support::WriteFile(files / "gameState.old", good);
    // The progress store joins folder and name without a separator, so "files" and
    // "commonPlayerData" give a file next to the folder and not inside it.
    test_support::WriteFile(root / "filescommonPlayerData", progress);
    test_support::WriteFile(victim, "outside");
    // An empty function converts to false, so a case that plants nothing at this point is simply
    // skipped.
    if (c.before) c.before(root.path());

    // a fresh run
    _engine.reset();
    EngineFixture::SetUp();
    // In place before either store reads, so messages from both loads are caught.
    engine::LogCapture log;
    auto executors = std::make_shared<orb_utils::dao::StorageExecutors>();
    auto snapshots = orb_utils::dao::MakeThreadedDao<GameState>(executors, "gameState", files);
    PlayerDataService player(std::make_shared<ProgressDao>("commonPlayerData", files));
    const PlayerData loaded = player.GetData();
    load(snapshots);
    EXPECT_EQ(init->Restored(), c.restored);
    EXPECT_EQ(loaded.Money, c.money);
    EXPECT_EQ(count<PlayerComponent>(), 1u);
    EXPECT_EQ(count<CameraComponent>(), 1u);
    EXPECT_EQ(badNames(), c.bad);
    // Comes after the first check of the set-aside names and before the saves, so these links are
    // met only by the writing side.
    if (c.afterLoad) c.afterLoad(root.path());

    // and its saves
    eng().runFrames(2);
    requestSave();
    eng().runFrame();
    // The snapshot is written on another thread. Without this wait the file could be read before
    // the save has landed.
    ASSERT_TRUE(snapshots->WaitForIdle(test_support::kPatience));
    player.Save(PlayerData{app::EScene::Level_05, 1234});
    GameState saved = Codec::Read(test_support::ReadFile(files / "gameState"));
    EXPECT_EQ(saved.SaveState.size(), c.restored ? 5u : 6u);  // a restored level had lost a trigger
    EXPECT_EQ(saved.Scene, "TestLevel");
    // Reads through a new store, so the value comes from the disk and not from the service's
    // memory.
    EXPECT_EQ(ProgressDao("commonPlayerData", files).Load(), (PlayerData{app::EScene::Level_05, 1234}));
    // symlink_status looks at the path itself and does not follow a link, so a planted link that
    // was left behind would be noticed.
    for (const char* temporary : {"files/gameState.new", "filescommonPlayerData.tmp"})
      EXPECT_EQ(fs::symlink_status(root / temporary).type(), fs::file_type::not_found) << temporary;
    EXPECT_EQ(badNames(), c.bad);  // nothing set aside was lost or overwritten by the saves
    // Converted to std::string so that the text is compared and not two pointers.
    if (c.what == std::string("level out of range")) {
      EXPECT_EQ(test_support::ReadFile(root / "filescommonPlayerData.bad"), R"({"Level":1,"Money":777})");
    }
    // Both directions count: something set aside must be logged, and a run that set nothing aside
    // must stay free of warnings and errors.
    EXPECT_EQ(log.count(engine::LogLevel::Error) + log.count(engine::LogLevel::Warning) > 0, !c.bad.empty());

    // nothing outside the data folder changed
    EXPECT_EQ(test_support::ReadFile(victim), "outside");
    // The victim must be the only entry, so a new file created outside the data folder would also
    // fail the case.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
  }
}
}  // namespace
}  // namespace ecs_test

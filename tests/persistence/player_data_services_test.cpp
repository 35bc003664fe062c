// The player data services over real files: first run, removals, the live snapshot, settings read
// at every read, and bad files in each of the three giving the defaults.
#include <gtest/gtest.h>

#include <string>

#include "di/container.hpp"
#include "engine/core/log.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/json/record_codec.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "persistence/services/game_data_manager.hpp"
#include "persistence/services/game_state_service.hpp"
#include "persistence/services/persistence_installer.hpp"
#include "persistence/services/player_settings_service.hpp"
#include "persistence/services/storage_executors.hpp"
#include "sample_snapshot.hpp"
#include "support.hpp"

using runtime::services::common_player_data::data::CommonPlayerData;
using runtime::services::player_settings::PlayerSettings;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;
using namespace std::chrono_literals;

namespace {

using State = sample::GameState;
using StateService = runtime::services::game_state::impl::GameStateService<State>;
using PlayerData = runtime::services::common_player_data::impl::CommonPlayerDataService;
using Settings = runtime::services::player_settings::impl::PlayerSettingsService;
using Manager = runtime::services::game_data::impl::GameDataManager<State>;
using orb_utils::dao::LocalStorageDao;
using orb_utils::dao::StorageExecutors;

// Gives the text in the Settings style, used both as the expected content of a stored snapshot and
// to plant snapshot files directly.
std::string Encoded(const State& s) {
  return orb_utils::json::RecordCodec<State>::Write(s, orb_utils::json::JsonStyle::Settings);
}

// The project's bindings, by hand: flat files beside "<temp>/files", the snapshot inside it.
struct Services {
  explicit Services(const std::filesystem::path& root) : files(root / "files") {
    std::filesystem::create_directories(files);
    auto dao = orb_utils::dao::MakeThreadedDao<State>(executors, "gameState", files);
    // The local shared pointer ends with this constructor, so the raw pointer kept for waiting
    // relies on the state service holding the store.
    threaded = dao.get();
    gameState = std::make_shared<StateService>(dao);
    // Comes before the manager is built on top of the service, and before any test asks for the
    // snapshot.
    gameState->Initialize();
    playerData = std::make_shared<PlayerData>(std::make_shared<LocalStorageDao<CommonPlayerData>>("commonPlayerData", files));
    settings = std::make_shared<Settings>(std::make_shared<LocalStorageDao<PlayerSettings>>("playerSettings", files));
    manager = std::make_shared<Manager>(gameState, playerData);
  }
  // ASSERT_TRUE needs a void function and leaves only Settle when it fails; the calling test goes
  // on.
  void Settle() { ASSERT_TRUE(threaded->WaitForIdle(test_support::kPatience)); }

  std::filesystem::path files;
  // Created by its initialiser before the constructor body needs it. Members are destroyed in
  // reverse order, so this reference outlasts the services declared below.
  std::shared_ptr<StorageExecutors> executors = std::make_shared<StorageExecutors>();
  utils::thread_local_storage::ThreadedLocalStorageDao<State>* threaded = nullptr;
  std::shared_ptr<StateService> gameState;
  std::shared_ptr<PlayerData> playerData;
  std::shared_ptr<Settings> settings;
  std::shared_ptr<Manager> manager;
};

// The progress and settings paths have no separator after "files" because flat files lie beside
// that directory; the snapshot and its ".old" copy lie inside it.
struct PlayerDataTest : ::testing::Test {
  TempDir temp;
  engine::LogCapture log;
  std::filesystem::path progressFile = temp / "filescommonPlayerData";
  std::filesystem::path settingsFile = temp / "filesplayerSettings";
  std::filesystem::path stateFile = temp / "files/gameState";
  std::filesystem::path oldStateFile = temp / "files/gameState.old";
};

TEST_F(PlayerDataTest, FirstRunGivesDefaultsAndWritesNothing) {
  Services s(temp.path());
  EXPECT_EQ(s.playerData->GetData().Level, app::EScene::Level_01);
  EXPECT_EQ(s.playerData->GetData().Money, 300);
  EXPECT_TRUE(s.manager->NewGame());
  EXPECT_FALSE(s.settings->GetPlayerSettings().has_value());
  // Reading the defaults must not create a file; only the explicit save below does.
  EXPECT_FALSE(std::filesystem::exists(progressFile));
  s.playerData->Save(s.playerData->GetData());
  EXPECT_EQ(ReadFile(progressFile), R"({"Level":3,"Money":300})");
}

TEST_F(PlayerDataTest, ProgressIsCachedChangedInPlaceAndSurvivesARestart) {
  {
    Services s(temp.path());
    // Must be a reference: the edits go straight into the service's cached record, and 300 + 55
    // gives the 355 expected after the restart.
    auto& data = s.playerData->GetData();
    data.Level = app::EScene::Level_04;
    data.Money += 55;
    EXPECT_EQ(&s.playerData->GetData(), &data);
    s.playerData->Save(data);
  }
  Services again(temp.path());
  EXPECT_EQ(again.playerData->GetData(), (CommonPlayerData{app::EScene::Level_04, 355}));
}

TEST_F(PlayerDataTest, StoredLevelOutsideTheLevelsGivesTheDefault) {
  struct Case {
    int level;
    bool kept;
  } cases[] = {{0, false}, {1, false}, {2, false}, {10, false}, {-1, false}, {3, true}, {9, true}};
  for (const Case& c : cases) {
    WriteFile(progressFile, R"({"Level":)" + std::to_string(c.level) + R"(,"Money":42})");
    log.clear();
    // Progress is cached after it is read, so each case needs new services to see its own file.
    Services s(temp.path());
    const auto& data = s.playerData->GetData();
    EXPECT_EQ(static_cast<int>(data.Level), c.kept ? c.level : 3) << c.level;
    // A bad level discards the whole record: Money falls back to 300 although the stored 42 is
    // valid by itself.
    EXPECT_EQ(data.Money, c.kept ? 42 : 300) << c.level;
    EXPECT_EQ(log.contains(engine::LogLevel::Warning, "[CommonPlayerDataService] Stored level"), !c.kept) << c.level;
  }
}

TEST_F(PlayerDataTest, RemoveAllDataLeavesNoFilesAndFreshRecords) {
  Services s(temp.path());
  State snapshot = sample::MakeSnapshot(3, 1);
  s.gameState->GetData() = snapshot;
  s.gameState->Save();
  s.Settle();
  // The second save is what produces the ".old" file, as the first snapshot is moved aside.
  // Waiting in between makes sure the first file exists by then.
  s.gameState->Save();
  s.Settle();
  s.playerData->GetData().Money = 9;
  s.playerData->Save(s.playerData->GetData());
  ASSERT_TRUE(std::filesystem::exists(oldStateFile));
  EXPECT_FALSE(s.manager->NewGame());

  s.manager->RemoveAllData();
  // Snapshot work runs on the executors, so the files are checked only once it has finished.
  s.Settle();
  for (const auto& f : {progressFile, stateFile, oldStateFile}) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_EQ(s.playerData->GetData(), CommonPlayerData{});
  EXPECT_TRUE(s.manager->NewGame());
  // New services hold no cached records, so this answer comes from what is left on disk.
  Services again(temp.path());
  EXPECT_TRUE(again.manager->NewGame());
}

TEST_F(PlayerDataTest, RemoveLiveGameStateKeepsProgressAndStoresAnEmptySnapshot) {
  Services s(temp.path());
  s.playerData->GetData().Level = app::EScene::Level_05;
  s.playerData->Save(s.playerData->GetData());
  const std::string progress = ReadFile(progressFile);
  s.gameState->GetData() = sample::MakeSnapshot(5, 2);
  s.gameState->Save();
  s.Settle();

  s.manager->RemoveLiveGameState();
  s.Settle();
  EXPECT_TRUE(s.manager->NewGame());
  EXPECT_EQ(ReadFile(progressFile), progress);
  // The snapshot file stays, but with an empty list, and NewGame treats that as no game in
  // progress.
  EXPECT_EQ(ReadFile(stateFile), R"({"SaveState":[]})");
  Services again(temp.path());
  EXPECT_TRUE(again.manager->NewGame());
  EXPECT_EQ(again.playerData->GetData().Level, app::EScene::Level_05);
}

TEST_F(PlayerDataTest, RemoveNonCollectableDataDropsProgressAndSnapshot) {
  Services s(temp.path());
  s.playerData->Save(CommonPlayerData{app::EScene::Level_02, 1});
  s.gameState->GetData() = sample::MakeSnapshot(2, 3);
  s.gameState->Save();
  s.Settle();
  s.manager->RemoveCollectableData();
  // The snapshot is still there after the collectable data is removed, so NewGame stays false
  // until the next removal.
  EXPECT_FALSE(s.manager->NewGame());
  s.manager->RemoveNonCollectableData();
  s.Settle();
  EXPECT_TRUE(s.manager->NewGame());
  EXPECT_EQ(s.playerData->GetData(), CommonPlayerData{});
  EXPECT_FALSE(std::filesystem::exists(stateFile));
}

// The writer reads the record it was handed while the game already changes the next one.
TEST_F(PlayerDataTest, ChangingTheSnapshotRightAfterSaveDoesNotReachTheWrite) {
  // Holds back its jobs until OpenAll, which keeps the write pending while the test changes the
  // record.
  test_support::GatedExecutor<std::string> strings;
  utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<std::shared_ptr<orb_utils::DataPool>> pools;
  utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<> plain;
  auto dao = std::make_shared<utils::thread_local_storage::ThreadedLocalStorageDao<State>>(strings, pools, plain,
                                                                                            "gameState", temp.path());
  StateService service(dao);
  service.Initialize();
  const State first = sample::MakeSnapshot(50, 7);
  service.GetData() = first;
  // Remembers the record's address before the save, to tell later whether GetData returned the
  // same object or a copy.
  const State* shared = &service.PeekData();
  service.Save();
  State& next = service.GetData();  // the writer still holds the saved one: this is a copy
  EXPECT_NE(&next, shared);
  next.SaveState.clear();
  next.SaveState.resize(3);
  // Has to come before the wait: with the gate closed the write could not finish and the wait
  // would time out.
  strings.OpenAll();
  ASSERT_TRUE(dao->WaitForIdle(test_support::kPatience));
  // The file must match the 50 entities saved, not the three blank ones put into the copy
  // meanwhile.
  EXPECT_EQ(ReadFile(temp / "gameState"), Encoded(first));
  EXPECT_EQ(service.GetData().SaveState.size(), 3u);
  EXPECT_EQ(&service.GetData(), &next);  // no copy once the writer let go
}

TEST_F(PlayerDataTest, SettingsAreReadFromTheFileAtEveryRead) {
  Services s(temp.path());
  PlayerSettings chosen{2, 1, 3, true, 0.75f};
  s.settings->SaveSettings(chosen);
  EXPECT_EQ(s.settings->GetPlayerSettings(), chosen);
  // Changes the file behind the service's back; a cached record would still answer 2 for
  // LanguageIndex instead of 5.
  WriteFile(settingsFile, R"({"LanguageIndex":5,"FontSizeIndex":1,"ResolutionIndex":3,"WindowedMode":true,"VolumeValue":0.75})");
  EXPECT_EQ(s.settings->GetPlayerSettings()->LanguageIndex, 5);
  std::filesystem::remove(settingsFile);
  EXPECT_FALSE(s.settings->GetPlayerSettings().has_value());
}

// Each bad form in each file: the defaults (or the ".old" snapshot), never a crash.
TEST_F(PlayerDataTest, BadFilesGiveTheDefaults) {
  // Both nested texts are balanced, so they can't be turned away simply for being cut short.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string deepObject = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += R"({"SaveState":)";
    return s + "1" + std::string(5000, '}');
  }();
  // Holds one bad content for each of the three files, so a single round breaks them all together.
  struct Bad {
    const char* what;
    std::string progress, settings, state;
  } cases[] = {
      {"empty", "", "", ""},
      {"truncated", R"({"Level":5,"Mon)", R"({"LanguageIndex":1,)", Encoded(sample::MakeSnapshot(4, 1)).substr(0, 40)},
      {"binary", std::string("\x1f\x8b\x08\x00\xff\x00", 6), std::string("\x00\x01\x02", 3), std::string("\xff\xfe\x00", 3)},
      {"deeply nested", deep, deep, deepObject},
      {"huge number", R"({"Level":3,"Money":1e999})", R"({"VolumeValue":1e400})",
       R"({"SaveState":[{"Uid":{"_value":123456789012345678901234567890}}]})"},
      {"wrong types", R"({"Level":"Level_03","Money":[1]})", R"({"WindowedMode":"yes"})", R"({"SaveState":{"a":1}})"},
      {"not an object", "[3,300]", "7", R"("SaveState")"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears everything the previous round left, above all its ".old" snapshot, which would
    // otherwise be loaded instead of the defaults.
    std::filesystem::remove_all(temp.path());
    std::filesystem::create_directories(temp / "files");
    WriteFile(progressFile, c.progress);
    WriteFile(settingsFile, c.settings);
    WriteFile(stateFile, c.state);
    Services s(temp.path());
    EXPECT_EQ(s.playerData->GetData(), CommonPlayerData{});
    EXPECT_FALSE(s.settings->GetPlayerSettings().has_value());
    EXPECT_TRUE(s.manager->NewGame());
    // with a readable ".old" beside the bad main file, that one is used
    WriteFile(stateFile, c.state);
    // Stamp 9 differs from the stamp 1 used in the truncated main file, so the check below shows
    // which file the snapshot came from.
    WriteFile(oldStateFile, Encoded(sample::MakeSnapshot(4, 9)));
    Services withOld(temp.path());
    int stamp = 0;
    EXPECT_TRUE(sample::CheckSnapshot(withOld.gameState->GetData(), 4, stamp));
    EXPECT_EQ(stamp, 9);
  }
}

TEST_F(PlayerDataTest, InstallersBindTheServicesForTheProjectContext) {
  orb_utils::dao::registerPersistenceTypes();
  // Registering twice is deliberate: a repeated call must leave the installer available and not
  // fail.
  orb_utils::dao::registerPersistenceTypes();
  EXPECT_TRUE(di::InstallerRegistry::instance().has("PersistenceInstaller"));
  {
    di::Container c;
    orb_utils::dao::PersistenceInstaller(temp / "files").install(c);
    // The snapshot type is a template argument, so its binding is a separate call beside the
    // general install.
    orb_utils::dao::PersistenceInstaller::BindGameState<State>(c, temp / "files");
    std::filesystem::create_directories(temp / "files");
    auto manager = c.resolve<runtime::services::game_data::IGameDataManager>();
    auto progress = c.resolve<runtime::services::common_player_data::ICommonPlayerDataService<CommonPlayerData>>();
    auto state = c.resolve<runtime::services::game_state::IGameStateService<State>>();
    auto settings = c.resolve<runtime::services::player_settings::IPlayerSettingsService>();
    auto executors = c.resolve<StorageExecutors>();
    progress->Save(CommonPlayerData{app::EScene::Level_06, 1});
    EXPECT_TRUE(manager->NewGame());
    state->GetData() = sample::MakeSnapshot(2, 4);
    state->Save();
    // Nothing has polled or waited since the save, so the answer must follow the live snapshot and
    // not depend on a finished file.
    EXPECT_FALSE(manager->NewGame());
    // Polling the executors moves the pending write forward; the loop ends when the snapshot file
    // appears.
    ASSERT_TRUE(test_support::PumpUntil([&] { executors->Poll(); },
                                        [&] { return std::filesystem::exists(temp / "files/gameState"); }));
    // Equal addresses show that the interface and the concrete type resolve to one service sharing
    // one cached record.
    EXPECT_EQ(&progress->GetData(), &c.resolve<PlayerData>()->GetData());
    EXPECT_FALSE(settings->GetPlayerSettings().has_value());
  }
  // Read after the container is gone. Levels are stored as numbers starting with Level_01 at 3, so
  // Level_06 is 8.
  EXPECT_EQ(ReadFile(progressFile), R"({"Level":8,"Money":1})");
}

}  // namespace

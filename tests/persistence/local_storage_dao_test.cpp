/*
 * Exercises the single-file store against a real temporary directory, and the in-memory store that
 * shares its Load, Save and Remove calls. A save goes through a temporary sibling, and a load
 * gives an empty result when the file is missing or unreadable. The fixture captures the log,
 * because the store reports failures there and not to its caller.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/dao/dao_empty.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/player_settings.hpp"
#include "support.hpp"

using orb_utils::dao::DaoEmpty;
using orb_utils::dao::LocalStorageDao;
using runtime::services::common_player_data::data::CommonPlayerData;
using runtime::services::player_settings::PlayerSettings;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {
struct LocalStorageDaoTest : ::testing::Test {
  TempDir temp;
  // Initialised from temp, so it must stay declared after it.
  std::filesystem::path dataDir = temp / "files";
  engine::LogCapture log;
  void SetUp() override { std::filesystem::create_directories(dataDir); }
};
}  // namespace

TEST_F(LocalStorageDaoTest, FlatFileLiesBesideTheDataDirectory) {
  LocalStorageDao<CommonPlayerData> dao("commonPlayerData", dataDir);
  // The record name is appended to the directory's text without a separator: "files" plus
  // "commonPlayerData" names a sibling, not a file inside.
  EXPECT_EQ(dao.FilePath(), temp / "filescommonPlayerData");
  dao.Save(CommonPlayerData{});
  EXPECT_EQ(ReadFile(temp / "filescommonPlayerData"), R"({"Level":3,"Money":300})");
  EXPECT_FALSE(std::filesystem::exists(temp / "filescommonPlayerData.tmp"));
}

TEST_F(LocalStorageDaoTest, SavesLoadsAndRemoves) {
  LocalStorageDao<PlayerSettings> dao("playerSettings", dataDir);
  EXPECT_FALSE(dao.Load());
  dao.Remove();  // nothing stored: nothing happens, nothing reported
  PlayerSettings settings{1, 2, 3, true, 0.75f};
  dao.Save(settings);
  EXPECT_EQ(dao.Load(), settings);
  settings.LanguageIndex = 4;
  dao.Save(settings);
  EXPECT_EQ(dao.Load(), settings);
  dao.Remove();
  EXPECT_FALSE(dao.Load());
  EXPECT_FALSE(std::filesystem::exists(dao.FilePath()));
  // Covers the whole sequence, so loading or removing a missing file must not count as an error.
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

// Each kind of bad file gives none, is logged, and is kept aside so nothing is lost.
TEST_F(LocalStorageDaoTest, UnreadableFilesGiveNoneAndAreKeptAside) {
  // The binary entry gives its length of 10 to keep the trailing zero bytes. Other entries are
  // valid JSON with a member of the wrong type.
  const std::string bad[] = {"",
                             R"({"Level":3,"Mo)",
                             std::string("\x89PNG\r\n\x1a\n\x00\x00", 10),
                             std::string(50000, '{'),
                             R"({"Level":3,"Money":1e400})",
                             R"({"Level":"Level_01","Money":300})",
                             R"({"Level":3,"Money":[]})"};
  for (const auto& content : bad) {
    LocalStorageDao<CommonPlayerData> dao("commonPlayerData", dataDir);
    WriteFile(dao.FilePath(), content);
    // Drops the previous round's messages, so the match below can only come from this content.
    log.clear();
    EXPECT_FALSE(dao.Load());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[LocalStorageDao] Can't read"));
    auto aside = dao.FilePath();
    aside += ".bad";
    // The ".bad" file of the previous round is still there, so this also shows that a newer bad
    // file replaces it.
    EXPECT_EQ(ReadFile(aside), content);
    EXPECT_FALSE(std::filesystem::exists(dao.FilePath()));
    // The next save writes a whole new file.
    dao.Save(CommonPlayerData{app::EScene::Level_02, 5});
    EXPECT_EQ(dao.Load(), (CommonPlayerData{app::EScene::Level_02, 5}));
    std::filesystem::remove(dao.FilePath());
  }
}

TEST_F(LocalStorageDaoTest, FailedWriteKeepsTheOldFileAndIsLogged) {
  LocalStorageDao<CommonPlayerData> dao("commonPlayerData", dataDir);
  dao.Save(CommonPlayerData{app::EScene::Level_04, 10});
  // The temporary sibling can't be created.
  auto temporary = dao.FilePath();
  temporary += ".tmp";
  // A directory under the temporary name makes opening it for writing fail, even for a privileged
  // user, which changed permissions would not.
  std::filesystem::create_directory(temporary);
  dao.Save(CommonPlayerData{app::EScene::Level_05, 20});
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[LocalStorageDao] Can't write"));
  EXPECT_EQ(dao.Load(), (CommonPlayerData{app::EScene::Level_04, 10}));
}

TEST(DaoEmpty, KeepsTheRecordInMemoryOnly) {
  DaoEmpty<CommonPlayerData> dao("commonPlayerData");
  EXPECT_FALSE(dao.Load());
  dao.Save(CommonPlayerData{app::EScene::Level_03, 1});
  EXPECT_EQ(dao.Load(), (CommonPlayerData{app::EScene::Level_03, 1}));
  dao.Remove();
  EXPECT_FALSE(dao.Load());
}

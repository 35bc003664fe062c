#include "engine/prefs/key_value_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/log.hpp"

using engine::LogLevel;
using engine::prefs::KeyValueStore;
using engine::prefs::ValueType;

namespace {
struct KeyValueStoreTest : ::testing::Test {
  std::filesystem::path dir;
  std::filesystem::path file;
  engine::LogCapture log;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("bulwark_prefs_" + std::to_string(std::random_device{}()));
    file = dir / "nested" / "prefs.sqlite";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};
}  // namespace

TEST_F(KeyValueStoreTest, MissingFileIsCreatedAndValuesSurviveAReopen) {
  {
    KeyValueStore store(file);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(std::filesystem::exists(file));
    store.setInt("i", 1LL << 40);
    store.setFloat("f", 0.1);
    store.setString("s", "it's \"quoted\"; DROP TABLE prefs; --");
    store.setString("", "empty key");
    EXPECT_EQ(store.getInt("i"), 1LL << 40);  // served from memory before any save
    EXPECT_TRUE(store.save());
  }
  KeyValueStore store(file);
  EXPECT_EQ(store.getInt("i"), 1LL << 40);
  EXPECT_EQ(store.getFloat("f"), 0.1);
  EXPECT_EQ(store.getString("s"), "it's \"quoted\"; DROP TABLE prefs; --");
  EXPECT_EQ(store.getString(""), "empty key");
  EXPECT_EQ(store.typeOf("f"), ValueType::Float);
  EXPECT_FALSE(store.typeOf("nope"));
}

TEST_F(KeyValueStoreTest, ReadOfAnotherTypeGivesTheDefaultAndALogLine) {
  KeyValueStore store(file);
  store.setString("GeoLoc", "DE");
  store.setInt("n", 3);
  EXPECT_EQ(store.getInt("GeoLoc", 42), 42);
  EXPECT_EQ(store.getFloat("n", 2.5), 2.5);
  EXPECT_EQ(store.getString("n", "d"), "d");
  EXPECT_EQ(log.count(LogLevel::Warning), 3u);
  EXPECT_TRUE(log.contains("[KeyValueStore] Key 'GeoLoc' holds text, not integer"));
}

TEST_F(KeyValueStoreTest, SaveWritesChangesAndDeletionsTogether) {
  {
    KeyValueStore store(file);
    store.setInt("a", 1);
    store.setInt("b", 2);
    store.setInt("c", 3);
    store.save();
    store.deleteKey("a");
    store.setInt("b", 20);
    store.setString("d", "x");
    store.deleteKey("d");  // set and deleted before a save: never written
  }  // normal shutdown saves
  {
    KeyValueStore store(file);
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getInt("b"), 20);
    EXPECT_EQ(store.getInt("c"), 3);
    EXPECT_FALSE(store.hasKey("d"));
    store.deleteAll();
    store.setInt("e", 5);
  }
  KeyValueStore store(file);
  EXPECT_FALSE(store.hasKey("b"));
  EXPECT_FALSE(store.hasKey("c"));
  EXPECT_EQ(store.getInt("e"), 5);
}

TEST_F(KeyValueStoreTest, FileHeldByAnotherCopyGivesAMemoryStoreAndIsLeftAlone) {
  KeyValueStore first(file);
  first.setInt("owner", 1);
  first.save();
  auto before = Read(file);
  {
    KeyValueStore second(file, KeyValueStore::Options{50});
    EXPECT_FALSE(second.isPersistent());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "in use by another running copy"));
    EXPECT_FALSE(second.hasKey("owner"));
    second.setInt("owner", 2);
    EXPECT_EQ(second.getInt("owner"), 2);
    EXPECT_TRUE(second.save());
  }
  EXPECT_EQ(Read(file), before);
  auto bad = file;
  bad += ".bad";
  EXPECT_FALSE(std::filesystem::exists(bad));
  EXPECT_EQ(first.getInt("owner"), 1);
}

TEST_F(KeyValueStoreTest, CorruptFileIsMovedAsideAndRebuilt) {
  const std::string contents[] = {"this is not a database at all, just some text that is long enough",
                                  std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f'), ""};
  for (const auto& content : contents) {
    std::filesystem::create_directories(file.parent_path());
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << content;
    }
    log.clear();
    auto bad = file;
    bad += ".bad";
    std::filesystem::remove(bad);
    {
      KeyValueStore store(file);
      EXPECT_TRUE(store.isPersistent());
      store.setInt("fresh", 1);
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.getInt("fresh"), 1);
    if (!content.empty()) {
      EXPECT_TRUE(log.contains(LogLevel::Error, "[KeyValueStore] Can't read store"));
      EXPECT_EQ(Read(bad), content);
    }
    std::filesystem::remove(file);
  }
}

/*
 * Checks a typed key-value store against real SQLite files in a randomly named temporary folder.
 * To prove that a value reached the disk, a test lets one store go out of scope, which saves it,
 * and reads through a second store on the same path. Unreadable content is moved to a ".bad" copy
 * and rebuilt, while a file in use or a path that can't be opened gives a memory-only store and
 * leaves the disk alone. The inner braces matter: a store holds its file until it is destroyed, so
 * one opened too early would get the memory fallback.
 */
#include "engine/prefs/key_value_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/log.hpp"

#include <sqlite3.h>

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
    // Nothing creates "nested" here, so opening the store has to make the missing parent folders
    // too.
    file = dir / "nested" / "prefs.sqlite";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Reads in binary so that comparisons are byte for byte; a file that can't be opened reads as an
  // empty string.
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
    // 2^40 doesn't fit in 32 bits, so an integer narrowed on the way to disk and back would show.
    store.setInt("i", 1LL << 40);
    store.setFloat("f", 0.1);
    // Quotes and SQL in the value would break the save if the text were pasted into the statement.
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
  // Numbers aren't converted either: the stored integer 3 read as a float gives the default 2.5,
  // not 3.0.
  EXPECT_EQ(store.getFloat("n", 2.5), 2.5);
  EXPECT_EQ(store.getString("n", "d"), "d");
  // One warning for each mismatched read above: text as integer, integer as float, integer as
  // text.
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
    // Set after deleteAll and within the same save, so the wipe must reach the file without taking
    // this newer key along.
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
    // A memory store reports success although it writes nothing to the file.
    EXPECT_TRUE(second.save());
  }
  // Compared after the second store is gone, so its save on destruction is covered as well.
  EXPECT_EQ(Read(file), before);
  auto bad = file;
  bad += ".bad";
  EXPECT_FALSE(std::filesystem::exists(bad));
  EXPECT_EQ(first.getInt("owner"), 1);
}

TEST_F(KeyValueStoreTest, CorruptFileIsMovedAsideAndRebuilt) {
  // Plain text, a valid 16-byte SQLite header followed by junk, and an empty file. The explicit
  // length 16 keeps the header's closing zero byte, which a plain C string would drop.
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
    // A copy left by the previous round would otherwise satisfy the check on the moved file.
    std::filesystem::remove(bad);
    {
      KeyValueStore store(file);
      EXPECT_TRUE(store.isPersistent());
      store.setInt("fresh", 1);
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.getInt("fresh"), 1);
    // SQLite takes an empty file for a new database, so there is no error to expect and no content
    // to keep.
    if (!content.empty()) {
      EXPECT_TRUE(log.contains(LogLevel::Error, "[KeyValueStore] Can't read store"));
      EXPECT_EQ(Read(bad), content);
    }
    std::filesystem::remove(file);
  }
}

// A path that can't be opened says nothing about a file's content: memory store, nothing moved.
TEST_F(KeyValueStoreTest, PathThatCantBeOpenedGivesAMemoryStoreAndIsLeftAlone) {
  // `make` puts the obstacle on disk and `target` gives the path the store is then asked to open.
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& file);
    std::filesystem::path (*target)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"a folder at the path", [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "keep"); },
       [](const std::filesystem::path& f) { return f; }},
      {"a file where the folder should be",
       [](const std::filesystem::path& f) {
         // Creates only the outer folder, so that "nested" itself can be written as a plain file.
         std::filesystem::create_directories(f.parent_path().parent_path());
         std::ofstream(f.parent_path()) << "not a folder";
       },
       [](const std::filesystem::path& f) { return f.parent_path() / "prefs.sqlite"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case leaves "nested" behind as a folder, which would keep the second from writing
    // a file there.
    std::filesystem::remove_all(dir);
    c.make(file);
    const auto path = c.target(file);
    log.clear();
    {
      KeyValueStore store(path);
      EXPECT_FALSE(store.isPersistent());
      EXPECT_TRUE(log.contains(LogLevel::Error, "[KeyValueStore] Can't open store"));
      store.setInt("k", 1);
      EXPECT_EQ(store.getInt("k"), 1);
      EXPECT_TRUE(store.save());
    }
    auto bad = path;
    bad += ".bad";
    EXPECT_FALSE(std::filesystem::exists(bad));
  }
  // The last case's obstacle is still on disk here and must have kept its text.
  EXPECT_EQ(Read(file.parent_path()), "not a folder");
}

// A database of another shape is no store of ours: kept aside, rebuilt.
TEST_F(KeyValueStoreTest, ForeignDatabaseIsMovedAsideAndRebuilt) {
  std::filesystem::create_directories(file.parent_path());
  {
    // The table keeps its name but gets other columns, so a check for the name alone would not
    // notice.
    KeyValueStore probe(file);  // creates the file; then replace its table by one of another shape
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE prefs; CREATE TABLE prefs (name TEXT, number INTEGER);", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  log.clear();
  {
    KeyValueStore store(file);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(log.contains(LogLevel::Error, "[KeyValueStore] Can't read store"));
    store.setInt("fresh", 2);
  }
  auto bad = file;
  bad += ".bad";
  EXPECT_TRUE(std::filesystem::exists(bad));
  // The block above saved when its store was destroyed, so the 2 comes from the rebuilt file.
  EXPECT_EQ(KeyValueStore(file).getInt("fresh"), 2);
}

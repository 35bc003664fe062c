/*
 * Tests saving and loading a record through background threads. A save is serialised to text on
 * one executor, encoded into a pool on a second and written on a third, with polling carrying
 * results from step to step. The file is written as ".new", becomes the main file, and the former
 * main becomes ".old". One fixture uses real executors and checks files, fallbacks and failures;
 * the other holds the serialise and write steps behind gates so that tests choose the order in
 * which they finish.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include "engine/core/log.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"
#include "persistence/json/record_codec.hpp"
#include "sample_snapshot.hpp"
#include "support.hpp"

using orb_utils::DataPool;
using orb_utils::json::JsonStyle;
using orb_utils::json::RecordCodec;
using test_support::GatedExecutor;
using test_support::PumpUntil;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;
using utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor;
using utils::thread_local_storage::ThreadedLocalStorageDao;
using Dao = ThreadedLocalStorageDao<sample::GameState>;
using namespace std::chrono_literals;

namespace {

// The bytes a saved file must hold, made with the codec directly so that tests can compare whole
// files.
std::string Encoded(const sample::GameState& state) {
  return RecordCodec<sample::GameState>::Write(state, JsonStyle::Settings);
}

// The executors and the folder are members, while each DAO is a local of the test body, so the DAO
// is destroyed before the executors it was given.
struct ThreadedDaoTest : ::testing::Test {
  TempDir temp;
  DefaultSeparateThreadExecutor<std::string> strings;
  DefaultSeparateThreadExecutor<std::shared_ptr<DataPool>> pools;
  DefaultSeparateThreadExecutor<> plain;
  engine::LogCapture log;
  std::filesystem::path main = temp / "gameState", fresh = temp / "gameState.new", old = temp / "gameState.old";

  std::unique_ptr<Dao> MakeDao() { return std::make_unique<Dao>(strings, pools, plain, "gameState", temp.path()); }
  // Returns void because ASSERT_TRUE needs that. A timeout ends only this helper; the calling test
  // goes on.
  void SaveAndWait(Dao& dao, const sample::GameState& state) {
    dao.Save(state);
    ASSERT_TRUE(dao.WaitForIdle(test_support::kPatience));
  }
};

}  // namespace

TEST_F(ThreadedDaoTest, NothingSavedLoadsNoneAndRemoveIsQuiet) {
  auto dao = MakeDao();
  EXPECT_FALSE(dao->Load());
  dao->Remove();
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ThreadedDaoTest, WritesExactlyTheEncodedBytesAndRotates) {
  auto dao = MakeDao();
  auto a = sample::MakeSnapshot(3, 1), b = sample::MakeSnapshot(4, 2);
  SaveAndWait(*dao, a);
  EXPECT_EQ(ReadFile(main), Encoded(a));
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_FALSE(std::filesystem::exists(old));
  SaveAndWait(*dao, b);
  EXPECT_EQ(ReadFile(main), Encoded(b));
  EXPECT_EQ(ReadFile(old), Encoded(a));
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(dao->Load(), b);
  // With nothing in flight both pools are free again, so each write gave its pool back.
  EXPECT_EQ(dao->Core().FreePoolCount(), 2u);
}

// Save() has to capture the record before it returns. If the worker read the caller's object
// later, the clear() would leave fewer than 200 entities in the file.
TEST_F(ThreadedDaoTest, SaveUsesTheRecordAsHandedIn) {
  auto dao = MakeDao();
  auto state = sample::MakeSnapshot(200, 7);
  dao->Save(state);
  state.SaveState.clear();  // the game goes on changing its record
  ASSERT_TRUE(dao->WaitForIdle(test_support::kPatience));
  EXPECT_EQ(dao->Load(), sample::MakeSnapshot(200, 7));
}

TEST_F(ThreadedDaoTest, LoadPicksTheFileByWhatExists) {
  auto good = Encoded(sample::MakeSnapshot(2, 5));
  struct Case {
    const char* name;
    bool main, fresh, old;
    bool loads;
  };
  // Without a main file the DAO falls back to ".old". A lone ".new" is not loaded, even though its
  // content here is readable.
  const Case cases[] = {
      {"only .old", false, false, true, true},
      {"only .new", false, true, false, false},
      {".new and .old", false, true, true, true},
      {"main only", true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto* p : {&main, &fresh, &old}) std::filesystem::remove(*p);
    if (c.main) WriteFile(main, good);
    if (c.fresh) WriteFile(fresh, good);
    if (c.old) WriteFile(old, good);
    auto dao = MakeDao();
    auto loaded = dao->Load();
    EXPECT_EQ(loaded.has_value(), c.loads);
    if (loaded) {
      EXPECT_EQ(*loaded, sample::MakeSnapshot(2, 5));
    }
  }
}

TEST_F(ThreadedDaoTest, StaleLongerNewFileIsFullyReplaced) {
  // 300000 bytes is far longer than the one-entity record, so writing over it without truncating
  // would leave a tail of x in the main file.
  WriteFile(fresh, std::string(300000, 'x'));
  auto dao = MakeDao();
  EXPECT_FALSE(dao->Load());
  auto small = sample::MakeSnapshot(1, 9);
  SaveAndWait(*dao, small);
  EXPECT_EQ(ReadFile(main), Encoded(small));
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

// An unreadable main file falls back to ".old" and is kept aside as ".bad".
TEST_F(ThreadedDaoTest, UnreadableMainFallsBackToOld) {
  auto goodState = sample::MakeSnapshot(2, 3);
  // The cases include cut-off JSON, raw bytes (with an explicit length, since a literal would end
  // at its first zero), 20000 nested brackets, a number too large for a 32-bit integer and text
  // where a list belongs.
  const std::string broken[] = {"", R"({"SaveState":[{"Prefab":"Pla)", std::string("\0\1\2\3", 4),
                                std::string(20000, '['), R"({"SaveState":[{"Uid":{"_value":1e99}}]})",
                                R"({"SaveState":"none"})"};
  for (const auto& content : broken) {
    for (bool oldGood : {true, false}) {
      SCOPED_TRACE(content.substr(0, 20) + (oldGood ? " / good .old" : " / broken .old"));
      // A ".bad" file from the round before would make the check below prove nothing about this
      // one.
      std::filesystem::remove(temp / "gameState.bad");
      WriteFile(main, content);
      WriteFile(old, oldGood ? Encoded(goodState) : content);
      log.clear();
      auto dao = MakeDao();
      auto loaded = dao->Load();
      // With both copies broken, Load() gives none instead of raising.
      EXPECT_EQ(loaded.has_value(), oldGood);
      if (loaded) {
        EXPECT_EQ(*loaded, goodState);
      }
      EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[ThreadedLocalStorageDao] Can't read"));
      EXPECT_EQ(ReadFile(temp / "gameState.bad"), content);
      EXPECT_FALSE(std::filesystem::exists(main));
      // The next save writes a good main file again.
      SaveAndWait(*dao, goodState);
      EXPECT_EQ(dao->Load(), goodState);
      for (auto* p : {&main, &fresh, &old}) std::filesystem::remove(*p);
      std::filesystem::remove(temp / "gameState.old.bad");
    }
  }
}

// The ".new" file stays behind but can't bring the record back, because Load() doesn't read it by
// itself.
TEST_F(ThreadedDaoTest, RemoveDeletesMainAndOldButLeavesNew) {
  auto dao = MakeDao();
  SaveAndWait(*dao, sample::MakeSnapshot(1, 1));
  SaveAndWait(*dao, sample::MakeSnapshot(1, 2));
  WriteFile(fresh, "interrupted");
  dao->Remove();
  EXPECT_FALSE(std::filesystem::exists(main));
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_FALSE(dao->Load());
}

TEST_F(ThreadedDaoTest, RecordLargerThanAPoolIsWrittenWithItsOwnBuffer) {
  auto dao = MakeDao();
  auto big = sample::MakeSnapshot(300, 4);
  // 300 entities with 8000 characters each make at least 2400000 bytes. The assertion below
  // confirms that this exceeds a pool, or the test would check nothing special.
  for (auto& entity : big.SaveState) entity.Prefab = std::string(8000, 'p');
  ASSERT_GT(Encoded(big).size(), static_cast<size_t>(DataPool::DEFAULT_SIZE));
  SaveAndWait(*dao, big);
  EXPECT_EQ(dao->Load(), big);
  EXPECT_EQ(dao->Core().PoolCount(), 2u);
  EXPECT_EQ(dao->Core().FreePoolCount(), 2u);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

// Each failing step is logged with the class name and releases the pipeline for later saves.
TEST_F(ThreadedDaoTest, FailedStepsAreLoggedAndLaterSavesStillWrite) {
  auto before = sample::MakeSnapshot(2, 1), after = sample::MakeSnapshot(2, 3);
  struct Case {
    const char* name;
    std::function<void()> breakIt, mendIt;
    std::function<sample::GameState()> record;
    const char* message;
    bool mainKept;
  };
  // The first case fails on invalid UTF-8: 0xC3 announces a two-byte character, but 0x28 is no
  // continuation byte. The second puts a directory where the ".new" file must be opened. In both,
  // the main file has to keep the earlier record.
  const Case cases[] = {
      {"serialise", [] {}, [] {},
       [] {
         auto s = sample::MakeSnapshot(1, 2);
         s.SaveState[0].Prefab = std::string("\xc3\x28", 2);
         return s;
       },
       "[ThreadedLocalStorageDao] Can't serialise", true},
      {".new write", [&] { std::filesystem::create_directory(fresh); }, [&] { std::filesystem::remove(fresh); },
       [] { return sample::MakeSnapshot(2, 2); }, "[ThreadedLocalStorageDao] Can't write", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto* p : {&main, &fresh, &old}) std::filesystem::remove_all(*p);
    auto dao = MakeDao();
    SaveAndWait(*dao, before);
    std::filesystem::remove(old);
    log.clear();
    c.breakIt();
    SaveAndWait(*dao, c.record());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.message)) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_EQ(ReadFile(main), Encoded(before));
    EXPECT_TRUE(dao->IsIdle());
    c.mendIt();
    SaveAndWait(*dao, after);
    EXPECT_EQ(dao->Load(), after);
    // A failed step must hand its pool back too; otherwise the free count would stay below the
    // total.
    EXPECT_EQ(dao->Core().FreePoolCount(), dao->Core().PoolCount());
  }
}

// Something other than a file appearing at the main or ".old" path during a run is moved aside by
// the rotation itself: the save lands and no good copy is rotated away for it.
TEST_F(ThreadedDaoTest, NonFilesAtTheRotationPathsGoAsideAndTheSaveLands) {
  auto first = sample::MakeSnapshot(2, 1), second = sample::MakeSnapshot(2, 2);
  for (const auto* at : {&old, &main}) {
    SCOPED_TRACE(at->filename().string());
    for (auto* p : {&main, &fresh, &old}) std::filesystem::remove_all(*p);
    for (const char* suffix : {".bad", ".bad2"}) std::filesystem::remove_all(at->string() + suffix);
    auto dao = MakeDao();
    SaveAndWait(*dao, first);
    SaveAndWait(*dao, first);  // a good ".old" too
    std::filesystem::remove(*at);
    // The inner folder makes the directory non-empty, so a plain remove could not clear the path.
    // It also proves later that the directory was moved with its content.
    std::filesystem::create_directories(*at / "inside");
    log.clear();
    SaveAndWait(*dao, second);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(ReadFile(main), Encoded(second));
    // Holds for both rounds: when the directory sits at the main path, it must not be rotated over
    // the good ".old".
    EXPECT_EQ(ReadFile(old), Encoded(first));
    EXPECT_TRUE(std::filesystem::is_directory(at->string() + ".bad/inside"));
    EXPECT_FALSE(std::filesystem::exists(fresh));
  }
}

TEST_F(ThreadedDaoTest, WorkerThreadsRunAtTheLowestPriority) {
  DefaultSeparateThreadExecutor<int> executor;
  // -100 lies outside the nice range of -20 to 19, so it marks that no result has arrived yet.
  int niceness = -100;
  // Linux keeps niceness per thread, so the worker asks with its own thread id. The value reaches
  // the test through Poll().
  executor.Execute([] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); },
                   [&](int value) { niceness = value; });
  ASSERT_TRUE(PumpUntil([&] { executor.Poll(); }, [&] { return niceness != -100; }));
  EXPECT_EQ(niceness, 19);
}

// Destroying the DAO has to finish the save. The second DAO shares only the executors and the
// folder, so it can get the record only from the file.
TEST_F(ThreadedDaoTest, ShutdownWaitsForTheWriteInFlight) {
  auto state = sample::MakeSnapshot(500, 6);
  {
    auto dao = MakeDao();
    dao->Save(state);  // no frame passes before the context ends
  }
  auto dao = MakeDao();
  EXPECT_EQ(dao->Load(), state);
}

TEST_F(ThreadedDaoTest, ExecutorsEndingFirstDropLateResults) {
  auto dao = MakeDao();
  dao->Save(sample::MakeSnapshot(10, 1));
  // The executors end while a save may still be under way, so its results may never arrive.
  // Dispose() therefore gets a limit of 50 ms.
  strings.Dispose();
  pools.Dispose();
  plain.Dispose();
  dao->Dispose(50ms);  // nothing can finish now; it must not hang or crash
  SUCCEED();
}

namespace {

// Serialise and write steps wait at gates, while the encode step between them runs freely. The
// written list collects the sequence number of each save that reached the file.
struct GatedDaoTest : ::testing::Test {
  TempDir temp;
  GatedExecutor<std::string> strings;
  DefaultSeparateThreadExecutor<std::shared_ptr<DataPool>> pools;
  GatedExecutor<> writes;
  engine::LogCapture log;
  std::unique_ptr<Dao> dao = std::make_unique<Dao>(strings, pools, writes, "gameState", temp.path());
  std::vector<std::uint64_t> written;

  void SetUp() override {
    dao->Core().OnWritten = [this](std::uint64_t seq) { written.push_back(seq); };
  }
  void TearDown() override {
    // Gates are opened before the DAO is reset, so that its shutdown doesn't wait on work that is
    // still held.
    strings.OpenAll();
    writes.OpenAll();
    dao.reset();
  }
  // Lets serialise step `index` finish and its encode step come back.
  void FinishSerialise(size_t index) {
    size_t before = strings.Pending();
    strings.Open(index);
    // Done when one serialise result has been taken in and no encode is left, so the save is then
    // being written, waiting its turn or dropped.
    ASSERT_TRUE(PumpUntil([&] { dao->Poll(); }, [&] { return strings.Pending() < before && pools.Pending() == 0; }));
  }
  void FinishAllWrites() {
    ASSERT_TRUE(PumpUntil(
        [&] {
          // Opened on every poll, because finishing one write can start the next, which arrives
          // with a closed gate of its own.
          writes.OpenAll();
          dao->Poll();
        },
        [&] { return dao->IsIdle(); }));
  }
};

}  // namespace

// Three saves in one frame: writes follow request order whatever order the steps finish in.
TEST_F(GatedDaoTest, ThreeSavesInOneFrameKeepRequestOrder) {
  struct Case {
    std::vector<size_t> finishOrder;
    std::vector<std::uint64_t> written;
    size_t pools;  // a save already overtaken never takes a pool
  };
  // For order 0, 1, 2, save 1 starts writing and is held, save 2 waits and save 3 replaces it,
  // giving writes 1 and 3 and a third pool. For 2, 1, 0, save 3 comes first and the two older ones
  // are dropped. For 0, 2, 1, save 2 arrives after save 3 and takes no pool.
  const Case cases[] = {
      {{0, 1, 2}, {1, 3}, 3}, {{2, 1, 0}, {3}, 2}, {{1, 0, 2}, {2, 3}, 2}, {{0, 2, 1}, {1, 3}, 2}, {{1, 2, 0}, {2, 3}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.finishOrder));
    // Each round needs a new DAO, whose sequence numbers start at 1 again. The old one is closed
    // first, with its gates open.
    TearDown();
    dao = std::make_unique<Dao>(strings, pools, writes, "gameState", temp.path());
    SetUp();
    written.clear();
    // The executors live through all rounds and their gates keep counting, so the second round's
    // first save is gate 3, not 0.
    size_t base = strings.Started();
    for (int i = 1; i <= 3; ++i) dao->Save(sample::MakeSnapshot(2, i));
    for (size_t index : c.finishOrder) FinishSerialise(base + index);
    FinishAllWrites();
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(dao->Load(), sample::MakeSnapshot(2, 3));
    EXPECT_EQ(dao->Core().PoolCount(), c.pools);
    EXPECT_EQ(dao->Core().FreePoolCount(), c.pools);
  }
}

TEST_F(GatedDaoTest, RemoveDuringAWriteDeletesAfterIt) {
  auto main = temp / "gameState", old = temp / "gameState.old";
  dao->Save(sample::MakeSnapshot(2, 1));
  FinishSerialise(0);
  FinishAllWrites();
  dao->Save(sample::MakeSnapshot(2, 2));
  FinishSerialise(1);
  ASSERT_EQ(writes.Started(), 2u);  // second write running (held)
  dao->Save(sample::MakeSnapshot(2, 3));  // requested before Remove: must never reach the file
  dao->Remove();
  // The second write is still held, so Remove() has to wait with the deletion; deleting now would
  // let that write bring the file back.
  EXPECT_TRUE(std::filesystem::exists(main));
  // Save 3 finishes serialising only after Remove() and must be dropped, which is why the written
  // list ends at 2.
  FinishSerialise(2);
  FinishAllWrites();
  EXPECT_FALSE(std::filesystem::exists(main));
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(written, (std::vector<std::uint64_t>{1, 2}));
  // A save after Remove is written as usual.
  dao->Save(sample::MakeSnapshot(2, 4));
  FinishSerialise(3);
  FinishAllWrites();
  EXPECT_EQ(dao->Load(), sample::MakeSnapshot(2, 4));
}

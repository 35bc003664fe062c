#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>

#include "persistence/common_player_data.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"
#include "sample_snapshot.hpp"
#include "support.hpp"

extern char** environ;
using runtime::services::common_player_data::data::CommonPlayerData;

namespace {

constexpr int kEntities = 300;

struct Progress {
  int state = 0;
  int common = 0;
};

// Appends what the child printed within `wait`; false once it closed its end.
bool ReadReports(int fd, std::string& out, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  out.append(buffer, static_cast<size_t>(n));
  return true;
}

// Runs the saving child for `life` (counted from its first completed save when `afterFirstSave`,
// however long a busy machine takes to get there), kills it with SIGKILL and gives the last saves
// it reported.
Progress RunAndKill(const std::filesystem::path& dir, std::chrono::milliseconds life, bool afterFirstSave) {
  int fds[2];
  if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string child = CRASH_CHILD_PATH, dirText = dir.string(), count = std::to_string(kEntities);
  char* argv[] = {child.data(), dirText.data(), count.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  EXPECT_EQ(rc, 0);
  std::string out;
  if (afterFirstSave) {
    auto deadline = std::chrono::steady_clock::now() + test_support::kPatience;
    while (out.find("g ") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           ReadReports(fds[0], out, std::chrono::milliseconds(100))) {
    }
  }
  std::this_thread::sleep_for(life);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "child ended on its own: " << status;
  Progress progress;
  std::istringstream lines(out);
  std::string kind;
  int stamp;
  while (lines >> kind >> stamp) (kind == "g" ? progress.state : progress.common) = stamp;
  return progress;
}

}  // namespace

// The child is killed at random moments; every load afterwards gives one whole record that was
// written, and never none once a save had completed.
TEST(CrashSafety, KilledWhileSavingAlwaysLeavesAWholeRecord) {
  test_support::TempDir temp;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> life(10, 90);
  Progress completed;
  // 40 kills at random moments: start-up, loading, serialising, writing, rotating. The first one
  // falls after a completed save, so every later round has a record that must survive.
  for (int round = 0; round < 40; ++round) {
    auto reported = RunAndKill(temp.path(), std::chrono::milliseconds(life(random)), round == 0);
    completed.state = std::max(completed.state, reported.state);
    completed.common = std::max(completed.common, reported.common);

    utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<std::string> strings;
    utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<std::shared_ptr<orb_utils::DataPool>> pools;
    utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<> plain;
    utils::thread_local_storage::ThreadedLocalStorageDao<sample::GameState> state(strings, pools, plain, "gameState",
                                                                                  temp / "files");
    orb_utils::dao::LocalStorageDao<CommonPlayerData> progress("commonPlayerData", temp / "files");

    auto loadedState = state.Load();
    if (completed.state > 0) {
      ASSERT_TRUE(loadedState) << "round " << round;
    }
    if (loadedState) {
      int stamp = 0;
      ASSERT_TRUE(sample::CheckSnapshot(*loadedState, kEntities, stamp)) << "torn snapshot, round " << round;
      EXPECT_GE(stamp, completed.state);
    }
    auto loadedProgress = progress.Load();
    if (completed.common > 0) {
      ASSERT_TRUE(loadedProgress) << "round " << round;
    }
    if (loadedProgress) {
      EXPECT_GE(loadedProgress->Money, completed.common);
      EXPECT_EQ(static_cast<int>(loadedProgress->Level), 3 + loadedProgress->Money % 7);
    }
    ASSERT_FALSE(std::filesystem::exists(temp / "files" / "gameState.bad"));
    ASSERT_FALSE(std::filesystem::exists(temp / "filescommonPlayerData.bad"));
  }
  EXPECT_GT(completed.state, 0) << "the child never completed a save";
}

#include <fcntl.h>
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

// Runs the saving child for `life`, kills it with SIGKILL and gives the last saves it reported.
Progress RunAndKill(const std::filesystem::path& dir, std::chrono::milliseconds life) {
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
  std::this_thread::sleep_for(life);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string out;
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
  int kills = 0;
  // At least 40 kills, and more (up to 80) on a slow machine until the kills have landed among many saves.
  for (int round = 0; round < 80 && (round < 40 || completed.state <= 20); ++round) {
    auto reported = RunAndKill(temp.path(), std::chrono::milliseconds(round == 0 ? 150 : life(random)));
    completed.state = std::max(completed.state, reported.state);
    completed.common = std::max(completed.common, reported.common);
    ++kills;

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
  EXPECT_GE(kills, 40);
  EXPECT_GT(completed.state, 0) << "no save ever completed before a kill";
}

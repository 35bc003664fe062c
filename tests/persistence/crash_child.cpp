// Saves snapshots and progress in a loop until killed; prints "g N" / "c N" after each completed save.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"
#include "sample_snapshot.hpp"

using namespace std::chrono_literals;
using runtime::services::common_player_data::data::CommonPlayerData;

// Takes the storage directory and the entity count as arguments, and hands back 2 when either is
// absent.
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::filesystem::path dir = argv[1];
  int count = std::atoi(argv[2]);
  utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<std::string> strings;
  utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<std::shared_ptr<orb_utils::DataPool>> pools;
  utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<> plain;
  utils::thread_local_storage::ThreadedLocalStorageDao<sample::GameState> state(strings, pools, plain, "gameState",
                                                                                dir / "files");
  orb_utils::dao::LocalStorageDao<CommonPlayerData> progress("commonPlayerData", dir / "files");
  int stamp = 0;
  // Numbering resumes from the larger stored stamp, so it keeps rising across restarts: with 41 in
  // the snapshot and 40 in Money, the next save is 42.
  if (auto loaded = state.Load()) {
    int s = 0;
    if (sample::CheckSnapshot(*loaded, count, s)) stamp = s;
  }
  if (auto loaded = progress.Load()) stamp = std::max(stamp, loaded->Money);
  for (;;) {
    ++stamp;
    state.Save(sample::MakeSnapshot(count, stamp));
    // The snapshot is written on executors, so the "g" line must wait until that work is done; a
    // timeout ends the process with 3.
    if (!state.WaitForIdle(300s)) return 3;
    std::printf("g %d\n", stamp);
    // A pipe is fully buffered, and SIGKILL would discard unflushed lines.
    std::fflush(stdout);
    // Level is derived from the stamp, so a reader can check one against the other: stamp 12 gives
    // 3 + 5 = 8.
    progress.Save(CommonPlayerData{static_cast<app::EScene>(3 + stamp % 7), stamp});
    std::printf("c %d\n", stamp);
    std::fflush(stdout);
  }
}

// Saving a 10,000-entity snapshot: main-thread cost of Save() and end-to-end time per save, each
// against the same work done synchronously on one thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "engine/core/log.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"
#include "persistence/file_handling.hpp"
#include "persistence/json/record_codec.hpp"
#include "ecs/save/game_state.hpp"
#include "persistence/services/game_state_service.hpp"

namespace {

using Snapshot = runtime::services::game_state::data::GameState;
constexpr int kEntities = 10000;
// Fixed counts: each save of the main-thread pair also waits, untimed, for its file. Unoptimised
// builds only show that every case runs (the suite runs each once), so they take a few.
#ifdef NDEBUG
constexpr int kSaves = 40;
#else
constexpr int kSaves = 3;
#endif

// A level's worth of saved entities, every member present and varied.
Snapshot MakeRecord() {
  Snapshot s;
  s.Scene = "Level_03";
  s.SaveState.resize(kEntities);
  for (int i = 0; i < kEntities; ++i) {
    auto& e = s.SaveState[static_cast<size_t>(i)];
    e.Prefab = i % 3 == 0 ? "Player" : "Enemy_Brute";
    e.Timer = ecs::game::components::Timer(i % 60, (i * 7) % 60, i % 3);
    e.Rotation = glm::angleAxis(0.001f * static_cast<float>(i), engine::Vec3(0, 1, 0));
    e.Uid = ecs::utils::Uid(i);
    e.Position = engine::Vec3(0.25f * static_cast<float>(i), 1.5f, -0.1f * static_cast<float>(i));
  }
  return s;
}

namespace exec = utils::separate_thread_executor::impl;
using utils::thread_local_storage::StoragePaths;
using utils::thread_local_storage::ThreadedLocalStorageDao;
using utils::thread_local_storage::ThreadedStorageCore;

struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("bulwark_bench_" + std::to_string(::getpid()) + "_" +
                                std::to_string(std::random_device{}()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
};

struct Pipeline {
  Folder folder;
  exec::DefaultSeparateThreadExecutor<std::string> strings;
  exec::DefaultSeparateThreadExecutor<std::shared_ptr<orb_utils::DataPool>> pools;
  exec::DefaultSeparateThreadExecutor<> plain;
  std::shared_ptr<ThreadedLocalStorageDao<Snapshot>> dao =
      std::make_shared<ThreadedLocalStorageDao<Snapshot>>(strings, pools, plain, "gameState", folder.path);
  // The game's path: the service hands its cached record to the writer without a copy.
  runtime::services::game_state::impl::GameStateService<Snapshot> service{dao};
  explicit Pipeline(Snapshot record) {
    service.Initialize();
    service.GetData() = std::move(record);
  }
};

StoragePaths PathsIn(const std::filesystem::path& dir) {
  return {dir, dir / "gameState", dir / "gameState.new", dir / "gameState.old"};
}

std::string Serialise(const Snapshot& record) {
  return orb_utils::json::RecordCodec<Snapshot>::Write(record,
                                                       utils::thread_local_storage::Utils::JsonSerializerSettings);
}

void BM_SaveMainThread(benchmark::State& state) {
  engine::log::setEcho(false);
  Pipeline pipeline(MakeRecord());
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pipeline.service.Save();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    pipeline.dao->WaitForIdle(std::chrono::seconds(30));
  }
}
BENCHMARK(BM_SaveMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kSaves);

// What Save() would cost the frame if it serialised and wrote the record itself: the same bytes with
// the same durability (synced ".new", rotation, synced folder), straight from the text.
void BM_SaveMainThread_Baseline(benchmark::State& state) {
  Folder folder;
  auto record = MakeRecord();
  auto paths = PathsIn(folder.path);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto text = Serialise(record);
    ThreadedStorageCore::WriteRotation(paths, text.data(), text.size());
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_SaveMainThread_Baseline)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kSaves);

void BM_SaveThroughput(benchmark::State& state) {
  engine::log::setEcho(false);
  Pipeline pipeline(MakeRecord());
  for (auto _ : state) {
    pipeline.service.Save();
    pipeline.dao->WaitForIdle(std::chrono::seconds(30));
  }
}
BENCHMARK(BM_SaveThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kSaves);

// The simplest code writing the same bytes as durably: serialise, then the synced ".new", rotation and
// synced folder, on one thread with no hand-over and no copy into a pool.
void BM_SaveThroughput_Baseline(benchmark::State& state) {
  Folder folder;
  auto record = MakeRecord();
  auto paths = PathsIn(folder.path);
  for (auto _ : state) {
    auto text = Serialise(record);
    ThreadedStorageCore::WriteRotation(paths, text.data(), text.size());
  }
}
BENCHMARK(BM_SaveThroughput_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kSaves);

}  // namespace

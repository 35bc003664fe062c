#pragma once
// Keeps a record in "<data directory>/<name>", serialising, encoding and writing it on background
// threads with a ".new"/".old" rotation. Saves are numbered: a write never replaces a newer requested
// save with an older one, and of several waiting only the newest is written.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/app.hpp"
#include "persistence/dao/idao.hpp"
#include "persistence/dao/threaded_storage_core.hpp"
#include "persistence/json/record_codec.hpp"

namespace utils::thread_local_storage {

// The shared serializer settings: none and default members left out, vectors as "x|y|z" texts.
struct Utils {
  static constexpr orb_utils::json::JsonStyle JsonSerializerSettings = orb_utils::json::JsonStyle::Settings;
};

template <class T>
class ThreadedLocalStorageDao final : public orb_utils::dao::IDao<T> {
 public:
  static constexpr const char* NEW_FILE_PREFIX = ".new";
  static constexpr const char* OLD_FILE_PREFIX = ".old";
  static constexpr std::chrono::milliseconds SHUTDOWN_WAIT{3000};
  // Far above any real snapshot; a larger file is not read (nor allowed to stall the start).
  static constexpr size_t DEFAULT_MAX_FILE_BYTES = size_t{16} << 20;

  ThreadedLocalStorageDao(StringExecutor& stringThreadExecutor, PoolExecutor& bytesThreadExecutor,
                          PlainExecutor& separateThreadExecutor, const std::string& fileName,
                          const std::filesystem::path& dataDirectory = engine::Application::persistentDataPath(),
                          size_t maxFileBytes = DEFAULT_MAX_FILE_BYTES)
      : _core(std::make_shared<ThreadedStorageCore>(stringThreadExecutor, bytesThreadExecutor, separateThreadExecutor,
                                                    MakePaths(dataDirectory, fileName), maxFileBytes)) {}
  // Waits (with a limit) for the write in flight; late results are then ignored.
  ~ThreadedLocalStorageDao() override { Dispose(); }
  ThreadedLocalStorageDao(const ThreadedLocalStorageDao&) = delete;
  ThreadedLocalStorageDao& operator=(const ThreadedLocalStorageDao&) = delete;

  // Returns at once; the worker reads only a copy taken here, never the caller's record.
  void Save(const T& record) override { Start(std::make_shared<const T>(record)); }
  void Save(T&& record) override { Start(std::make_shared<const T>(std::move(record))); }
  // For a caller that keeps its snapshots immutable and shares them: no copy at all.
  void SaveShared(std::shared_ptr<const T> record) { Start(std::move(record)); }

  std::optional<T> Load() override {
    std::optional<T> result;
    _core->Load([&](std::string_view text) { result = orb_utils::json::RecordCodec<T>::Read(text); });
    return result;
  }

  void Remove() override { _core->Remove(); }
  void KeepAside(std::string_view reason) override { _core->KeepLoadedAside(reason); }

  void Dispose(std::chrono::milliseconds limit = SHUTDOWN_WAIT) { _core->Dispose(limit); }

  // Steps the executors (the frame loop does this through their own tick).
  void Poll() { _core->Poll(); }
  bool IsIdle() const { return _core->IsIdle(); }
  bool WaitForIdle(std::chrono::milliseconds limit) { return _core->WaitForIdle(limit); }
  ThreadedStorageCore& Core() { return *_core; }

 private:
  static StoragePaths MakePaths(const std::filesystem::path& directory, const std::string& name) {
    StoragePaths paths;
    paths.directory = directory;
    paths.file = directory / name;
    paths.newFile = directory / (name + NEW_FILE_PREFIX);
    paths.oldFile = directory / (name + OLD_FILE_PREFIX);
    return paths;
  }

  void Start(std::shared_ptr<const T> frozen) {
    _core->Save([frozen] { return orb_utils::json::RecordCodec<T>::Write(*frozen, Utils::JsonSerializerSettings); });
  }

  std::shared_ptr<ThreadedStorageCore> _core;
};

}  // namespace utils::thread_local_storage

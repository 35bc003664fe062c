#pragma once
// Keeps a record in "<data directory>/<name>", serialising, encoding and writing it on background
// threads with a ".new"/".old" rotation. Saves are numbered: a write never replaces a newer requested
// save with an older one, and of several waiting only the newest is written.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>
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

  ThreadedLocalStorageDao(StringExecutor& stringThreadExecutor, PoolExecutor& bytesThreadExecutor,
                          PlainExecutor& separateThreadExecutor, const std::string& fileName,
                          const std::filesystem::path& dataDirectory = engine::Application::persistentDataPath())
      : _core(std::make_shared<ThreadedStorageCore>(stringThreadExecutor, bytesThreadExecutor, separateThreadExecutor,
                                                    MakePaths(dataDirectory, fileName))) {}
  // Waits (with a limit) for the write in flight; late results are then ignored.
  ~ThreadedLocalStorageDao() override { Dispose(); }
  ThreadedLocalStorageDao(const ThreadedLocalStorageDao&) = delete;
  ThreadedLocalStorageDao& operator=(const ThreadedLocalStorageDao&) = delete;

  // Returns at once; the worker reads only a copy taken here, never the caller's record. The copy
  // goes into a recycled record, so a save of a large snapshot allocates nothing on the main thread.
  void Save(const T& record) override {
    Start(std::make_shared<T>(record));
  }
  void Save(T&& record) override { Start(std::make_shared<T>(std::move(record))); }

  std::optional<T> Load() override {
    std::optional<T> result;
    _core->Load([&](std::string_view text) { result = orb_utils::json::RecordCodec<T>::Read(text); });
    return result;
  }

  void Remove() override { _core->Remove(); }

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

  // Spare records for the copies handed to the serialise step. A copy comes back when its step is
  // done, on whichever thread drops it last, hence the lock.
  class RecordPool : public std::enable_shared_from_this<RecordPool> {
   public:
    std::shared_ptr<T> Take() {
      std::unique_ptr<T> record;
      {
        std::lock_guard lock(_mutex);
        if (!_spares.empty()) {
          record = std::move(_spares.back());
          _spares.pop_back();
        }
      }
      if (!record) record = std::make_unique<T>();
      return std::shared_ptr<T>(record.release(), [pool = this->shared_from_this()](T* r) { pool->Return(r); });
    }

   private:
    void Return(T* record) {
      std::unique_ptr<T> owned(record);
      std::lock_guard lock(_mutex);
      if (_spares.size() < 2) _spares.push_back(std::move(owned));
    }
    std::mutex _mutex;
    std::vector<std::unique_ptr<T>> _spares;
  };

  void Start(std::shared_ptr<T> owned) {
    std::shared_ptr<const T> frozen = std::move(owned);
    _core->Save([frozen] { return orb_utils::json::RecordCodec<T>::Write(*frozen, Utils::JsonSerializerSettings); });
  }

  std::shared_ptr<ThreadedStorageCore> _core;
  std::shared_ptr<RecordPool> _records = std::make_shared<RecordPool>();
};

}  // namespace utils::thread_local_storage

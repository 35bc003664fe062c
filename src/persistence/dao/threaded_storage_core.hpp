#pragma once
// The record-independent half of ThreadedLocalStorageDao: numbered saves through the serialise, encode
// and write steps, the pools, the ".new"/".old" rotation and the fallbacks of loading. Main thread only,
// except the work items it hands to the executors, which own copies of everything they touch.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/data_pool.hpp"
#include "persistence/executor/separate_thread_executor.hpp"

namespace utils::thread_local_storage {

using StringExecutor = separate_thread_executor::ISeparateThreadExecutor<std::string>;
using PoolExecutor = separate_thread_executor::ISeparateThreadExecutor<std::shared_ptr<orb_utils::DataPool>>;
using PlainExecutor = separate_thread_executor::ISeparateThreadExecutor<>;

struct StoragePaths {
  std::filesystem::path directory;
  std::filesystem::path file;
  std::filesystem::path newFile;
  std::filesystem::path oldFile;
};

class ThreadedStorageCore : public std::enable_shared_from_this<ThreadedStorageCore> {
 public:
  using Serialize = std::function<std::string()>;
  using Parse = std::function<void(std::string_view)>;

  ThreadedStorageCore(StringExecutor& strings, PoolExecutor& pools, PlainExecutor& plain, StoragePaths paths,
                      size_t maxFileBytes);

  // Numbers the save and starts its serialise step; returns the number.
  std::uint64_t Save(Serialize serialize);
  // Tries the main file, then the ".old" one. Whatever stands at any of the three paths and is not
  // a regular file, a file over the size limit and an unreadable one are logged and moved aside
  // (".bad"), so the next save lands and no good copy is rotated away for them.
  bool Load(const Parse& parse);
  // Moves the file the last Load read from aside (the record was refused by its user).
  void KeepLoadedAside(std::string_view reason);
  void Remove();

  // Steps the three executors once (the frame loop normally does this).
  void Poll();
  // Nothing requested is still on its way to the file.
  bool IsIdle() const;
  // Polls until idle or the limit passed.
  bool WaitForIdle(std::chrono::milliseconds limit);
  // Shutdown: waits with a limit for what is in flight, then ignores late results.
  void Dispose(std::chrono::milliseconds limit);

  // Main thread, after each completed write: the number of the save it wrote.
  std::function<void(std::uint64_t)> OnWritten;

  const StoragePaths& Paths() const { return _paths; }
  size_t PoolCount() const { return _poolCount; }
  size_t FreePoolCount() const { return _freeQueue.size(); }

  // Worker thread: write ".new" durably, rotate, sync the directory. Throws on failure; a failed
  // ".new" write leaves the main and ".old" files untouched and deletes the ".new" file. Only a
  // regular main file becomes ".old" (replacing the previous one in one rename); anything else at
  // the main or ".old" path is moved aside first.
  static void WriteRotation(const StoragePaths& paths, const orb_utils::DataPool& pool);
  static void WriteRotation(const StoragePaths& paths, const void* data, size_t count);

 private:
  struct Waiting {
    std::uint64_t seq;
    std::shared_ptr<orb_utils::DataPool> pool;
  };
  bool Superseded(std::uint64_t seq) const;
  void OnSerialized(std::uint64_t seq, std::string text);
  void OnEncoded(std::uint64_t seq, std::shared_ptr<orb_utils::DataPool> pool);
  void StartWrite(std::uint64_t seq, std::shared_ptr<orb_utils::DataPool> pool);
  void OnWriteDone(std::uint64_t seq, std::shared_ptr<orb_utils::DataPool> pool, const std::string* error);
  void StepFailed(std::uint64_t seq, std::string_view step, const std::string& message,
                  std::shared_ptr<orb_utils::DataPool> pool);
  std::shared_ptr<orb_utils::DataPool> TakePool(size_t bytes);
  void Release(std::shared_ptr<orb_utils::DataPool> pool);
  void DeleteStoredFiles();

  StringExecutor& _stringThreadExecutor;
  PoolExecutor& _bytesThreadExecutor;
  PlainExecutor& _separateThreadExecutor;
  StoragePaths _paths;
  size_t _maxFileBytes;
  std::filesystem::path _loadedFrom;  // empty once a save replaced what was loaded
  std::deque<std::shared_ptr<orb_utils::DataPool>> _freeQueue;
  std::optional<Waiting> _saveQueue;
  size_t _poolCount = 0;
  bool _saveInProgress = false;
  bool _removePending = false;
  bool _disposed = false;
  size_t _stepsInFlight = 0;
  std::uint64_t _requested = 0;
  std::uint64_t _newestStarted = 0;
  std::uint64_t _removedUpTo = 0;
};

}  // namespace utils::thread_local_storage

/*
 * Saves one record to disk in the background and loads it back. A save gets a number, becomes
 * text, is copied into a pooled buffer, and is then written and rotated into place; each step runs
 * on an executor and hands over to the next on the main thread, inside Poll. At most one write
 * runs and one encoded save waits behind it, while outdated saves are dropped. The object must be
 * owned by a shared_ptr, since the callbacks keep it alive that way, and the executors must
 * outlive it.
 */
#include "persistence/dao/threaded_storage_core.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/log.hpp"
#include "persistence/file_handling.hpp"

namespace utils::thread_local_storage {
namespace {
constexpr const char* kTag = "[ThreadedLocalStorageDao] ";
}

using orb_utils::DataPool;
using orb_utils::FileHandling;

ThreadedStorageCore::ThreadedStorageCore(StringExecutor& strings, PoolExecutor& pools, PlainExecutor& plain,
                                         StoragePaths paths, size_t maxFileBytes)
    : _stringThreadExecutor(strings),
      _bytesThreadExecutor(pools),
      _separateThreadExecutor(plain),
      _paths(std::move(paths)),
      _maxFileBytes(maxFileBytes) {
  // Two buffers cover one running write and one waiting save; TakePool adds more when both are
  // out.
  for (int i = 0; i < 2; ++i) {
    _freeQueue.push_back(std::make_shared<DataPool>());
    ++_poolCount;
  }
}

// _stepsInFlight rises once here for the serialise and encode steps together. Until Dispose,
// exactly one of OnSerialized (when it drops the save), OnEncoded or StepFailed lowers it; a path
// that missed this would keep IsIdle false for good.
std::uint64_t ThreadedStorageCore::Save(Serialize serialize) {
  auto seq = ++_requested;
  if (_disposed) return seq;
  ++_stepsInFlight;
  auto self = shared_from_this();
  _stringThreadExecutor.Execute(
      std::move(serialize), [self, seq](std::string text) { self->OnSerialized(seq, std::move(text)); },
      [self, seq](const std::string& message) { self->StepFailed(seq, "serialise", message, nullptr); });
  return seq;
}

// A save is out of date once Remove came after it, a newer one began writing, or a newer one
// waits. With save 3 waiting, save 2 is dropped because 3 > 2, so steps that finish out of order
// can't put older data over newer.
bool ThreadedStorageCore::Superseded(std::uint64_t seq) const {
  if (seq <= _removedUpTo || seq < _newestStarted) return true;
  return _saveQueue && _saveQueue->seq > seq;
}

// A pooled buffer holds 2 * 1024 * 1024 = 2097152 bytes. A record of exactly that size still uses
// one; a single byte more gets a buffer of its own, which _poolCount leaves out.
std::shared_ptr<DataPool> ThreadedStorageCore::TakePool(size_t bytes) {
  if (bytes > static_cast<size_t>(DataPool::DEFAULT_SIZE)) {
    // One buffer of its size for this write only.
    if (bytes > static_cast<size_t>(INT32_MAX)) throw std::length_error("record of " + std::to_string(bytes) + " bytes is too large");
    return std::make_shared<DataPool>(static_cast<std::int32_t>(bytes));
  }
  if (!_freeQueue.empty()) {
    auto pool = std::move(_freeQueue.front());
    _freeQueue.pop_front();
    return pool;
  }
  ++_poolCount;
  return std::make_shared<DataPool>();
}

// Null comes from steps that failed before they had a buffer. An oversize buffer is freed with its
// last reference instead of staying in the queue.
void ThreadedStorageCore::Release(std::shared_ptr<DataPool> pool) {
  if (!pool || pool->IsOversize()) return;
  pool->Position = 0;
  _freeQueue.push_back(std::move(pool));
}

void ThreadedStorageCore::OnSerialized(std::uint64_t seq, std::string text) {
  if (_disposed) return;
  if (Superseded(seq)) {
    --_stepsInFlight;
    return;
  }
  std::shared_ptr<DataPool> pool;
  // An exception from TakePool must end here as a failed step, or it would escape through Poll and
  // leave the step count raised.
  try {
    pool = TakePool(text.size());
  } catch (const std::exception& e) {
    StepFailed(seq, "encode", e.what(), nullptr);
    return;
  }
  auto self = shared_from_this();
  // std::function needs a copyable callable, so the text sits behind a shared_ptr and copies of
  // the work item share it.
  auto shared = std::make_shared<std::string>(std::move(text));
  _bytesThreadExecutor.Execute(
      [pool, shared] {
        std::memcpy(pool->Buffer.get(), shared->data(), shared->size());
        pool->Position = static_cast<std::int32_t>(shared->size());
        return pool;
      },
      [self, seq](std::shared_ptr<DataPool> filled) { self->OnEncoded(seq, std::move(filled)); },
      [self, seq, pool](const std::string& message) { self->StepFailed(seq, "encode", message, pool); });
}

void ThreadedStorageCore::OnEncoded(std::uint64_t seq, std::shared_ptr<DataPool> pool) {
  if (_disposed) return;
  // The save moves on to _saveInProgress or _saveQueue within this same call, so IsIdle sees no
  // gap between the two.
  --_stepsInFlight;
  if (Superseded(seq)) {
    Release(std::move(pool));
    return;
  }
  if (!_saveInProgress) {
    StartWrite(seq, std::move(pool));
    return;
  }
  // While save 1 is being written, save 2 waits here; when save 3 arrives it takes that place and
  // the buffer of 2 is freed for reuse.
  if (_saveQueue) Release(std::move(_saveQueue->pool));
  _saveQueue = Waiting{seq, std::move(pool)};
}

void ThreadedStorageCore::StartWrite(std::uint64_t seq, std::shared_ptr<DataPool> pool) {
  _saveInProgress = true;
  // The rotation replaces the file at the loaded path, so a later KeepLoadedAside would otherwise
  // set the new record aside.
  _loadedFrom.clear();
  _newestStarted = seq;
  auto self = shared_from_this();
  _separateThreadExecutor.Execute([paths = _paths, pool] { WriteRotation(paths, *pool); },
                                  [self, seq, pool] { self->OnWriteDone(seq, pool, nullptr); },
                                  [self, seq, pool](const std::string& message) {
                                    self->OnWriteDone(seq, pool, &message);
                                  });
}

// A failed write is logged and not retried, and OnWritten isn't called for it; a waiting save
// still goes ahead.
void ThreadedStorageCore::OnWriteDone(std::uint64_t seq, std::shared_ptr<DataPool> pool, const std::string* error) {
  if (_disposed) return;
  Release(std::move(pool));
  _saveInProgress = false;
  if (error)
    engine::log::error(std::string(kTag) + "Can't write " + _paths.file.string() + ": " + *error);
  else if (OnWritten)
    OnWritten(seq);
  // The deletion must come before the waiting save starts. Remove emptied _saveQueue, so what
  // waits now was requested after the removal and has to survive it.
  if (_removePending) {
    _removePending = false;
    DeleteStoredFiles();
  }
  if (_saveQueue) {
    auto next = std::move(*_saveQueue);
    _saveQueue.reset();
    StartWrite(next.seq, std::move(next.pool));
  }
}

void ThreadedStorageCore::StepFailed(std::uint64_t, std::string_view step, const std::string& message,
                                     std::shared_ptr<DataPool> pool) {
  if (_disposed) return;
  --_stepsInFlight;
  Release(std::move(pool));
  engine::log::error(std::string(kTag) + "Can't " + std::string(step) + " the record for " + _paths.file.string() +
                     ": " + message);
}

void ThreadedStorageCore::WriteRotation(const StoragePaths& paths, const DataPool& pool) {
  WriteRotation(paths, pool.Buffer.get(), static_cast<size_t>(pool.Position));
}

// The order protects the data: write the new file in full, rename main to old, rename new to main,
// sync the directory. If the process stops between the renames there is no main file, and Load
// takes the previous record from the old one.
void ThreadedStorageCore::WriteRotation(const StoragePaths& paths, const void* data, size_t count) {
  try {
    FileHandling::WriteBytesDurable(paths.newFile, data, count);
  } catch (...) {
    // The error_code overload keeps a failed cleanup from replacing the original exception.
    std::error_code ec;
    if (!FileHandling::IsOccupiedByNonRegular(paths.newFile)) std::filesystem::remove(paths.newFile, ec);
    throw;
  }
  // Something other than a file at these paths would make a rename fail or be rotated in place of a
  // good copy; it goes aside. Rotate only a regular main file: with none (after an interrupted
  // rotation, or a bad one set aside) the ".old" file is the only whole copy and stays until the new
  // main file is in place. rename replaces ".old" in one step, so a whole copy exists throughout.
  if (FileHandling::IsOccupiedByNonRegular(paths.oldFile)) FileHandling::MoveAside(paths.oldFile);
  if (FileHandling::IsOccupiedByNonRegular(paths.file)) {
    FileHandling::MoveAside(paths.file);
  } else if (::rename(paths.file.c_str(), paths.oldFile.c_str()) != 0 && errno != ENOENT) {
    throw std::runtime_error("[FileHandling] Can't rename " + paths.file.string() + ": " + std::strerror(errno));
  }
  if (::rename(paths.newFile.c_str(), paths.file.c_str()) != 0)
    throw std::runtime_error("[FileHandling] Can't rename " + paths.newFile.string() + ": " + std::strerror(errno));
  // The renames are sure to survive a power loss only after this sync. If it throws, the write
  // counts as failed although the new file is already in place.
  FileHandling::SyncDirectory(paths.directory);
}

namespace {
// Moves the file aside and says where it went, for the log line.
std::string MoveAsideLogged(const std::filesystem::path& path) {
  try {
    return "; kept it as " + FileHandling::MoveAside(path).string();
  } catch (const std::exception& e) {
    return std::string(" (could not move it aside: ") + e.what() + ")";
  }
}
}  // namespace

// parse refuses a record by throwing, which sets that file aside and leads on to the old one. The
// result is false when neither file gave a record, including when both are missing.
bool ThreadedStorageCore::Load(const Parse& parse) {
  _loadedFrom.clear();
  // The new file is checked here but not read below, because an interrupted write can leave it
  // incomplete.
  for (const auto* path : {&_paths.file, &_paths.oldFile, &_paths.newFile})
    if (FileHandling::IsOccupiedByNonRegular(*path))
      engine::log::error(std::string(kTag) + "Can't use " + path->string() + ": not a regular file" +
                         MoveAsideLogged(*path));
  for (const auto* path : {&_paths.file, &_paths.oldFile}) {
    FileHandling::ReadResult read;
    try {
      read = FileHandling::ReadRegularFile(*path, _maxFileBytes);
    } catch (const std::exception& e) {
      // A read error says nothing about the contents, so this file stays in place and the next one
      // is tried.
      engine::log::error(std::string(kTag) + e.what());
      continue;
    }
    if (read.status == FileHandling::ReadStatus::Missing) continue;
    if (read.status != FileHandling::ReadStatus::Read) {
      const std::string why = read.status == FileHandling::ReadStatus::TooLarge
                                  ? "larger than " + std::to_string(_maxFileBytes) + " bytes"
                                  : "not a regular file";
      engine::log::error(std::string(kTag) + "Can't read " + path->string() + ": " + why + MoveAsideLogged(*path));
      continue;
    }
    try {
      parse(read.text);
      _loadedFrom = *path;
      return true;
    } catch (const std::exception& e) {
      engine::log::error(std::string(kTag) + "Can't read " + path->string() + ": " + e.what() + MoveAsideLogged(*path));
    }
  }
  return false;
}

void ThreadedStorageCore::KeepLoadedAside(std::string_view reason) {
  if (_loadedFrom.empty()) return;
  // Emptying _loadedFrom makes a second call do nothing until another Load succeeds.
  const auto path = std::exchange(_loadedFrom, {});
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return;
  engine::log::warning(std::string(kTag) + "Refused " + path.string() + ": " + std::string(reason) +
                       MoveAsideLogged(path));
}

void ThreadedStorageCore::DeleteStoredFiles() {
  FileHandling::DeleteIfExists(_paths.file);
  FileHandling::DeleteIfExists(_paths.oldFile);
}

void ThreadedStorageCore::Remove() {
  // Saves already being serialised or encoded can't be recalled, so their numbers are marked
  // instead: with 5 requested so far, 1 to 5 are dropped at their next step and save 6 goes
  // through.
  _removedUpTo = _requested;
  if (_saveQueue) {
    Release(std::move(_saveQueue->pool));
    _saveQueue.reset();
  }
  if (_saveInProgress)
    _removePending = true;  // after the running write, so it can't bring the files back
  else
    DeleteStoredFiles();
}

void ThreadedStorageCore::Poll() {
  _stringThreadExecutor.Poll();
  _bytesThreadExecutor.Poll();
  _separateThreadExecutor.Poll();
}

bool ThreadedStorageCore::IsIdle() const {
  return _stepsInFlight == 0 && !_saveInProgress && !_saveQueue && !_removePending;
}

// Polls before looking at the clock, so even a limit of zero completes steps that have already
// finished.
bool ThreadedStorageCore::WaitForIdle(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Poll();
    if (IsIdle()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Sleep until the step in flight finishes rather than in fixed slices: each needless wake-up
    // costs the low-priority worker its core when the two share one. The slice bounds the wait when
    // steps of several executors are in flight.
    const auto slice = std::min(std::chrono::duration_cast<std::chrono::microseconds>(deadline - now),
                                std::chrono::microseconds(2000));
    if (_stringThreadExecutor.Pending() > 0)
      _stringThreadExecutor.WaitForAny(slice);
    else if (_bytesThreadExecutor.Pending() > 0)
      _bytesThreadExecutor.WaitForAny(slice);
    else if (_separateThreadExecutor.Pending() > 0)
      _separateThreadExecutor.WaitForAny(slice);
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void ThreadedStorageCore::Dispose(std::chrono::milliseconds limit) {
  if (_disposed) return;
  if (!WaitForIdle(limit))
    engine::log::warning(std::string(kTag) + "Save of " + _paths.file.string() +
                         " still running at shutdown; it finishes on its own thread");
  // Set only after the wait: the callbacks return early once it is true, so the step count would
  // not drop and the wait would run to its limit.
  _disposed = true;
}

}  // namespace utils::thread_local_storage

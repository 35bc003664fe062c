#pragma once
// File helpers of the storage objects. The Try/throwing forms are for worker threads, whose caller
// reports the failure; the others catch every failure and write it to the error log.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orb_utils {

class DataPool;

class FileHandling {
 public:
  // Writes the text through a temporary sibling file that is flushed, synced and renamed over the
  // target, so a crash leaves either the old or the new content. False (and logged) on failure; the
  // file then keeps what it had.
  static bool CreateDirectoryIfDoesntExistAndWriteAllText(const std::filesystem::path& filename,
                                                          std::string_view contents);
  // Creates the directory, creates the file anew (whatever link stood there is removed, never
  // followed), writes the first Position bytes of the pool, flushes and syncs them. False (and
  // logged) on failure.
  static bool CreateDirectoryIfDoesntExistAndWriteBytes(const std::filesystem::path& filename, const DataPool& pool);
  static bool RenameIfExists(const std::filesystem::path& filePath, const std::filesystem::path& destinationPath);
  static bool DeleteIfExists(const std::filesystem::path& path);

  // Throwing forms (std::runtime_error with the path and the system's reason).
  static void CreateDirectoryIfDoesntExist(const std::filesystem::path& filename);
  static void WriteBytesDurable(const std::filesystem::path& filename, const void* data, size_t count);
  static void WriteTextAtomic(const std::filesystem::path& filename, std::string_view contents);
  static void RenameIfExistsOrThrow(const std::filesystem::path& filePath, const std::filesystem::path& destinationPath);
  static void DeleteIfExistsOrThrow(const std::filesystem::path& path);
  // Makes completed renames in the directory durable.
  static void SyncDirectory(const std::filesystem::path& directory);
  // Reads the whole file; throws when it can't be opened or read.
  static std::string ReadAllText(const std::filesystem::path& path);

  enum class ReadStatus { Read, Missing, NotRegular, TooLarge };
  struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string text;  // when Read
  };
  // Reads a regular file of at most maxBytes. Never follows a link at the path nor blocks on a
  // FIFO or device (those are NotRegular). Throws when the file can't be opened or read.
  static ReadResult ReadRegularFile(const std::filesystem::path& path, size_t maxBytes);
  // True when something other than a regular file (directory, FIFO, link, ...) stands at the path.
  static bool IsOccupiedByNonRegular(const std::filesystem::path& path);
  // Moves whatever stands at the path aside to path + ".bad" (a numbered ".bad" when that name is
  // taken by something that can't be replaced); returns the new name. Throws on failure.
  static std::filesystem::path MoveAside(const std::filesystem::path& path);
};

}  // namespace orb_utils

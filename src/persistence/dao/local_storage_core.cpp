/*
 * Does the file work for storage that keeps a record as flat text: it builds the path, writes,
 * reads, removes and moves refused files aside. Standard exceptions from the file helpers are
 * caught and logged here, so callers see a failed read as none and get no signal from a failed
 * write or removal. Unusable files are moved aside to free the name for a later save.
 */
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "engine/core/log.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/file_handling.hpp"

namespace orb_utils::dao::detail {

std::filesystem::path FlatFilePath(const std::filesystem::path& dataDirectory, std::string_view name) {
  // The path operator / would insert a separator between the two texts.
  return std::filesystem::path(dataDirectory.string() + std::string(name));
}

void LogFailure(std::string_view reporter, std::string_view what, const std::filesystem::path& path,
                std::string_view reason) {
  std::string line;
  line.append(1, '[').append(reporter).append("] ").append(what).append(1, ' ');
  line.append(path.string()).append(": ").append(reason);
  engine::log::error(line);
}

void WriteFlatFile(const std::filesystem::path& path, std::string_view text) {
  try {
    FileHandling::WriteTextAtomic(path, text);
  } catch (const std::exception& e) {
    LogFailure("LocalStorageDao", "Can't write", path, e.what());
  }
}

std::optional<std::string> ReadFlatFile(const std::filesystem::path& path, size_t maxBytes) {
  constexpr const char* kReporter = "LocalStorageDao";
  auto temporary = path;
  // Appends to the whole name, so "a.json" becomes "a.json.tmp" and not "a.tmp".
  temporary += ".tmp";
  // Anything but a regular file here would fail every later save (or redirect it).
  if (FileHandling::IsOccupiedByNonRegular(temporary))
    SetAsideUnreadable(temporary, "not a regular file", kReporter);
  FileHandling::ReadResult read;
  try {
    read = FileHandling::ReadRegularFile(path, maxBytes);
  } catch (const std::exception& e) {
    // A read that throws leaves the file in place, unlike the unusable kinds below, so a later
    // load can try again.
    LogFailure(kReporter, "Can't read", path, e.what());
    return std::nullopt;
  }
  switch (read.status) {
    case FileHandling::ReadStatus::Read:
      // read.text is a member, which a plain return would copy.
      return std::move(read.text);
    case FileHandling::ReadStatus::Missing:
      // Nothing is logged, since a missing file just means no record was saved yet or it was
      // removed.
      return std::nullopt;
    case FileHandling::ReadStatus::NotRegular:
      SetAsideUnreadable(path, "not a regular file", kReporter);
      return std::nullopt;
    case FileHandling::ReadStatus::TooLarge:
      SetAsideUnreadable(path, "larger than " + std::to_string(maxBytes) + " bytes", kReporter);
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {
// Returns the outcome as text for the caller's log line, so a failed move is reported together
// with the original reason.
std::string MoveAsideLogged(const std::filesystem::path& path) {
  try {
    return "; kept it as " + FileHandling::MoveAside(path).string();
  } catch (const std::exception& e) {
    return std::string(" (could not move it aside: ") + e.what() + ")";
  }
}
}  // namespace

void SetAsideUnreadable(const std::filesystem::path& path, std::string_view reason, std::string_view reporter) {
  // The move runs while the argument is built, so the line is logged after it and can name the new
  // place.
  LogFailure(reporter, "Can't read", path, std::string(reason) + MoveAsideLogged(path));
}

void KeepAside(const std::filesystem::path& path, std::string_view reason, std::string_view reporter) {
  struct stat info {};
  // lstat doesn't follow symbolic links, so a dangling link still counts as present and is moved
  // aside.
  if (::lstat(path.c_str(), &info) != 0) return;
  std::string line;
  line.append(1, '[').append(reporter).append("] Refused ").append(path.string()).append(": ").append(reason);
  engine::log::warning(line + MoveAsideLogged(path));
}

void RemoveFlatFile(const std::filesystem::path& path) {
  try {
    FileHandling::DeleteIfExistsOrThrow(path);
  } catch (const std::exception& e) {
    LogFailure("LocalStorageDao", "Can't remove", path, e.what());
  }
}

}  // namespace orb_utils::dao::detail

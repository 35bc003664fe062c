#include <cerrno>
#include <system_error>

#include "engine/core/log.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/file_handling.hpp"

namespace orb_utils::dao::detail {

std::filesystem::path FlatFilePath(const std::filesystem::path& dataDirectory, std::string_view name) {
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

std::optional<std::string> ReadFlatFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  try {
    return FileHandling::ReadAllText(path);
  } catch (const std::exception& e) {
    LogFailure("LocalStorageDao", "Can't read", path, e.what());
    return std::nullopt;
  }
}

void SetAsideUnreadable(const std::filesystem::path& path, std::string_view reason, std::string_view reporter) {
  auto bad = path;
  bad += ".bad";
  std::error_code ec;
  std::filesystem::rename(path, bad, ec);
  std::string where = ec ? " (could not move it aside: " + ec.message() + ")" : "; kept it as " + bad.string();
  LogFailure(reporter, "Can't read", path, std::string(reason) + where);
}

void RemoveFlatFile(const std::filesystem::path& path) {
  try {
    FileHandling::DeleteIfExistsOrThrow(path);
  } catch (const std::exception& e) {
    LogFailure("LocalStorageDao", "Can't remove", path, e.what());
  }
}

}  // namespace orb_utils::dao::detail

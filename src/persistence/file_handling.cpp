/*
 * Wraps POSIX calls for writing, replacing, reading and setting aside files, and turns errors into
 * exceptions that carry the path and the system's message. A durable write fills and syncs a fresh
 * file; WriteTextAtomic builds on it by writing a temporary file and renaming it over the target.
 * The bool functions at the end run the throwing ones through a wrapper that logs the error and
 * returns false.
 */
#include "persistence/file_handling.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.hpp"
#include "persistence/data_pool.hpp"

namespace orb_utils {
namespace {

constexpr const char* kTag = "[FileHandling] ";

// Takes the error number as an argument so that errno is read before building the message can
// change it.
[[noreturn]] void fail(std::string_view what, const std::filesystem::path& path, int error) {
  throw std::runtime_error(std::string(kTag) + std::string(what) + " " + path.string() + ": " +
                           std::strerror(error));
}

// Closes the descriptor on every path out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

template <class F>
bool logged(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    engine::log::error(e.what());
    return false;
  }
}

}  // namespace

void FileHandling::CreateDirectoryIfDoesntExist(const std::filesystem::path& filename) {
  auto dir = filename.parent_path();
  // A bare file name has no parent part, so there is nothing to create.
  if (dir.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return;
  std::filesystem::create_directories(dir, ec);
  if (ec) fail("Can't create directory for", filename, ec.value());
}

// Removing a partial file after an exception and syncing the directory are left to the caller;
// WriteTextAtomic does both.
void FileHandling::WriteBytesDurable(const std::filesystem::path& filename, const void* data, size_t count) {
  CreateDirectoryIfDoesntExist(filename);
  // A link planted at a temporary path must not redirect the write outside the folder: remove it
  // and create the file exclusively. A directory there stays and makes the open fail.
  if (::unlink(filename.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM)
    fail("Can't replace", filename, errno);
  Fd file{::open(filename.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (file.fd < 0) fail("Can't open", filename, errno);
  auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  // write may take fewer bytes than asked: if the first call takes 4 of 10, the next starts at
  // offset 4 with 6 left. After EINTR nothing was written, so the same call is repeated.
  while (done < count) {
    ssize_t n = ::write(file.fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Can't write", filename, errno);
    }
    done += static_cast<size_t>(n);
  }
  // Without this sync a later rename could reach the disk before the data, leaving an empty or
  // short file under the final name after a power loss.
  if (::fsync(file.fd) != 0) fail("Can't sync", filename, errno);
  int fd = file.fd;
  // Given up before close, so that Fd doesn't close the same number again when close reports an
  // error.
  file.fd = -1;
  if (::close(fd) != 0) fail("Can't close", filename, errno);
}

void FileHandling::WriteTextAtomic(const std::filesystem::path& filename, std::string_view contents) {
  // The temporary file sits beside the target because rename can't cross file systems.
  auto temp = filename;
  temp += ".tmp";
  try {
    WriteBytesDurable(temp, contents.data(), contents.size());
    if (::rename(temp.c_str(), filename.c_str()) != 0) fail("Can't replace", filename, errno);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
  SyncDirectory(filename.parent_path());
}

void FileHandling::RenameIfExistsOrThrow(const std::filesystem::path& filePath,
                                         const std::filesystem::path& destinationPath) {
  if (::rename(filePath.c_str(), destinationPath.c_str()) != 0 && errno != ENOENT)
    fail("Can't rename", filePath, errno);
}

void FileHandling::DeleteIfExistsOrThrow(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("Can't delete", path, errno);
}

void FileHandling::SyncDirectory(const std::filesystem::path& directory) {
  auto dir = directory.empty() ? std::filesystem::path(".") : directory;
  Fd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.fd < 0) fail("Can't open directory", dir, errno);
  // Some file systems can't sync a directory and answer EINVAL, which is accepted.
  if (::fsync(fd.fd) != 0 && errno != EINVAL) fail("Can't sync directory", dir, errno);
}

namespace {
// Appends what is left of `fd` to `text`; false, with the read stopped, once it holds more than
// `maxBytes`.
bool readToEnd(int fd, const std::filesystem::path& path, std::string& text, size_t maxBytes) {
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Can't read", path, errno);
    }
    if (n == 0) return true;
    text.append(chunk, static_cast<size_t>(n));
    // Tested after appending, so the text can pass the limit by up to one chunk of 65536 bytes. A
    // file of exactly maxBytes is still accepted.
    if (text.size() > maxBytes) return false;
  }
}
}  // namespace

std::string FileHandling::ReadAllText(const std::filesystem::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail("Can't open", path, errno);
  std::string text;
  // npos is the largest size_t, so no size exceeds it and the result needs no check.
  readToEnd(file.fd, path, text, std::string::npos);
  return text;
}

FileHandling::ReadResult FileHandling::ReadRegularFile(const std::filesystem::path& path, size_t maxBytes) {
  ReadResult result;
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. O_NOFOLLOW makes a link
  // at the path fail with ELOOP, which is reported as NotRegular.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT) return result;
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
      result.status = ReadStatus::NotRegular;
      return result;
    }
    fail("Can't open", path, errno);
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) fail("Can't inspect", path, errno);
  if (!S_ISREG(info.st_mode)) {
    result.status = ReadStatus::NotRegular;
    return result;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    result.status = ReadStatus::TooLarge;
    return result;
  }
  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  if (!readToEnd(file.fd, path, text, maxBytes)) {  // grew while being read
    result.status = ReadStatus::TooLarge;
    return result;
  }
  result.status = ReadStatus::Read;
  result.text = std::move(text);
  return result;
}

bool FileHandling::IsOccupiedByNonRegular(const std::filesystem::path& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link to a regular file counts as non-regular. A missing
  // path gives false.
  if (::lstat(path.c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode);
}

std::filesystem::path FileHandling::MoveAside(const std::filesystem::path& path) {
  // For a file named save the names tried are save.bad, save.bad2 and so on up to save.bad9. A
  // regular file replaces an earlier regular save.bad, so only the latest one is kept under that
  // name.
  for (int attempt = 1; attempt <= 9; ++attempt) {
    auto bad = path;
    bad += attempt == 1 ? std::string(".bad") : ".bad" + std::to_string(attempt);
    if (::rename(path.c_str(), bad.c_str()) == 0) return bad;
    const int error = errno;
    // A ".bad" of another kind (or a full directory) can't be replaced: try the next name.
    if (error != EEXIST && error != ENOTEMPTY && error != EISDIR && error != ENOTDIR) fail("Can't move aside", path, error);
  }
  fail("Can't move aside", path, EEXIST);
}

bool FileHandling::CreateDirectoryIfDoesntExistAndWriteAllText(const std::filesystem::path& filename,
                                                               std::string_view contents) {
  return logged([&] { WriteTextAtomic(filename, contents); });
}

bool FileHandling::CreateDirectoryIfDoesntExistAndWriteBytes(const std::filesystem::path& filename,
                                                             const DataPool& pool) {
  return logged([&] { WriteBytesDurable(filename, pool.Buffer.get(), static_cast<size_t>(pool.Position)); });
}

bool FileHandling::RenameIfExists(const std::filesystem::path& filePath, const std::filesystem::path& destinationPath) {
  return logged([&] { RenameIfExistsOrThrow(filePath, destinationPath); });
}

bool FileHandling::DeleteIfExists(const std::filesystem::path& path) {
  return logged([&] { DeleteIfExistsOrThrow(path); });
}

}  // namespace orb_utils

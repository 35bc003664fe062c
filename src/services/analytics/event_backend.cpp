/*
 * Moves buffered event lines into an append-only log file and, when configured, lets an uploader
 * send that file on. Open prepares the file, the uploader and the engine hooks; each frame's end
 * then runs Flush before the uploader's Tick, so the uploader finds the new lines in the file.
 * When everything read so far is sent, the uploader calls back into RollIfDue, which may start a
 * new file. Flush, Close and RollIfDue do nothing while _fd is negative.
 */
#include "services/analytics/event_backend.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace services::analytics {
namespace {
// After the scenes report (order 100) so events of the whole frame are in.
constexpr int kFlushOrder = 200;
}  // namespace

EventBackend::EventBackend(std::string reporter, std::string fileName)
    : _reporter(std::move(reporter)), _fileName(std::move(fileName)) {}

EventBackend::~EventBackend() { Close(); }

void EventBackend::Open(const std::filesystem::path& folder, std::optional<UploadConfig> upload,
                        std::int64_t rollBytes) {
  Close();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  _path = folder / _fileName;
  _fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (_fd < 0) {
    engine::log::error("[" + _reporter + "] Can't open the event log " + _path.string() + ": " + std::strerror(errno));
    return;
  }
  // A crash may have torn the last line; start on a fresh one so the next event stays whole.
  off_t size = ::lseek(_fd, 0, SEEK_END);
  // _fd is write-only, so the last byte is read through a second descriptor. The newline goes in
  // front of the buffer, ahead of events added before Open.
  if (size > 0) {
    char last = 0;
    int rfd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (rfd >= 0) {
      if (::pread(rfd, &last, 1, size - 1) == 1 && last != '\n') _buffer.PrependNewline();
      ::close(rfd);
    }
  }
  _rollBytes = rollBytes;
  if (upload && !upload->url.empty()) {
    if (UploadUrlAllowed(upload->url))
      _uploader = std::make_unique<LogUploader>(_reporter, _path, std::move(*upload), [this] { RollIfDue(); });
    else
      engine::log::error("[" + _reporter + "] Upload needs an https URL (http only to this machine); events stay local");
  }
  Attach();
}

// The last flush needs _fd still open. Setting it to -1 makes a second Close, such as the
// destructor's after a shutdown, do nothing.
void EventBackend::Close() {
  if (_fd < 0) return;
  Flush();
  ::fsync(_fd);
  ::close(_fd);
  _fd = -1;
  _uploader.reset();
  Detach();
}

void EventBackend::Flush() {
  if (_fd < 0 || _buffer.Empty()) return;
  size_t done = 0;
  while (done < _buffer.Size()) {
    ssize_t n = ::write(_fd, _buffer.Data() + done, _buffer.Size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!_failing)
        engine::log::error("[" + _reporter + "] Can't write the event log: " + std::strerror(errno) +
                           "; events are kept in memory");
      _failing = true;
      // Bytes already written leave the buffer so the retry can't repeat them: if 60 of 100 went
      // out, the next flush starts with the other 40.
      _buffer.EraseFront(done);
      return;
    }
    done += static_cast<size_t>(n);
  }
  _failing = false;
  OnWritten(std::string_view(_buffer.Data(), _buffer.Size()));
  _buffer.Clear();
}

void EventBackend::EndOfFrame() {
  Flush();
  if (_uploader) _uploader->Tick();
}

void EventBackend::RollIfDue() {
  if (_fd < 0 || _rollBytes <= 0) return;
  // Lines still in the buffer must count in the size: if this adds bytes, the cursor no longer
  // matches and the roll waits until they are sent.
  Flush();
  off_t size = ::lseek(_fd, 0, SEEK_END);
  if (size < _rollBytes || !_uploader || _uploader->Cursor() != size) return;
  std::error_code ec;
  // Replaces an earlier .old file. _fd still refers to the renamed file, hence the reopen below.
  std::filesystem::rename(_path, std::filesystem::path(_path.string() + ".old"), ec);
  if (ec) {
    engine::log::warning("[" + _reporter + "] Can't roll the event log: " + ec.message());
    return;
  }
  ::close(_fd);
  _fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  _uploader->ResetCursor();
  if (_fd < 0) engine::log::error("[" + _reporter + "] Can't reopen the event log after rolling");
}

void EventBackend::Attach() {
  if (!engine::Engine::exists()) return;
  auto& e = engine::Engine::current();
  _engine = &e;
  http::HttpClient::shared().attachToEngine();
  _loopId = e.loop().add(engine::Phase::EndOfFrame, kFlushOrder, [this] { EndOfFrame(); }, "analytics.flush");
  _shutdownId = e.shuttingDown.subscribe([this] { Close(); });
}

void EventBackend::Detach() {
  if (!_engine) return;
  // The ids belong to the engine that issued them, so _engine is only compared by address, never
  // dereferenced.
  if (engine::Engine::exists() && &engine::Engine::current() == _engine) {
    auto& e = engine::Engine::current();
    e.loop().remove(_loopId);
    e.shuttingDown.unsubscribe(_shutdownId);
  }
  _engine = nullptr;
}

}  // namespace services::analytics

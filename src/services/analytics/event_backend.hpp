#pragma once
// What both analytics stand-ins share: events go into an in-memory buffer; the end of each frame
// writes the buffer to the back end's NDJSON log with one write and hands the log to the uploader;
// a normal quit (engine shutdown or Close) writes and syncs. A crash loses at most its frame's events.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/analytics/event_line.hpp"
#include "services/analytics/log_uploader.hpp"

namespace services::analytics {

class EventBackend {
 public:
  explicit EventBackend(std::string reporter, std::string fileName);
  ~EventBackend();
  EventBackend(const EventBackend&) = delete;
  EventBackend& operator=(const EventBackend&) = delete;

  // Opens <folder>/<fileName> for appending and hooks into the current engine's frame. An upload
  // starts only with a config whose URL is set and allowed.
  void Open(const std::filesystem::path& folder, std::optional<UploadConfig> upload, std::int64_t rollBytes);
  // Writes what is buffered, syncs, ends the upload (without waiting) and unhooks.
  void Close();
  bool IsOpen() const { return _fd >= 0; }

  // Lines land here; each ends in '\n'.
  LineBuffer& Buffer() { return _buffer; }
  // Writes the buffer with one write; on failure it is kept for the next frame.
  void Flush();
  void EndOfFrame();

  const std::filesystem::path& LogPath() const { return _path; }
  LogUploader* Uploader() { return _uploader.get(); }
  const std::string& Reporter() const { return _reporter; }

 protected:
  // Called after each successful write with the lines written (the product back end's log lines).
  virtual void OnWritten(std::string_view) {}

 private:
  void Attach();
  void Detach();
  void RollIfDue();

  std::string _reporter;
  std::string _fileName;
  std::filesystem::path _path;
  int _fd = -1;
  LineBuffer _buffer;
  bool _failing = false;
  std::int64_t _rollBytes = 0;
  std::unique_ptr<LogUploader> _uploader;
  void* _engine = nullptr;
  int _loopId = 0;
  int _shutdownId = 0;
};

}  // namespace services::analytics

#pragma once
// Sends an NDJSON event log to a collector: the lines after a persisted cursor go in batches as one
// JSON array by POST. A 2xx moves the cursor (temp file + rename); anything else retries after a
// capped, doubling back-off with jitter. Delivery is at least once; the ids let a collector drop
// duplicates. Only https is used, or plain http to this machine.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "services/http/http_client.hpp"

namespace services::analytics {

struct UploadConfig {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // the key goes here, never in the URL
  std::int64_t batchSize = 100;
  double backoffInitialSeconds = 2.0;
  double backoffMaxSeconds = 300.0;
  http::HttpLimits limits;
};

// True for https URLs and http ones whose host is loopback.
bool UploadUrlAllowed(const std::string& url);

class LogUploader {
 public:
  // `reporter` names the back end in log lines. `allSent` runs after a batch that reached the end
  // of the log (the back end may roll the file then).
  LogUploader(std::string reporter, std::filesystem::path log, UploadConfig config, std::function<void()> allSent);
  ~LogUploader();  // a request in flight is cancelled, never waited for

  // Starts the next batch when none is in flight and the back-off has passed.
  void Tick();
  bool InFlight() const { return _inFlight; }
  std::int64_t Cursor() const { return _cursor; }
  void ResetCursor();  // after the log was rolled
  int Failures() const { return _failures; }

  static std::filesystem::path CursorFile(const std::filesystem::path& log);

 private:
  void LoadCursor();
  void StoreCursor();
  void OnResult(const http::HttpResult& result, std::int64_t end, bool reachedEnd);

  std::string _reporter;
  std::filesystem::path _log;
  UploadConfig _config;
  std::function<void()> _allSent;
  std::int64_t _cursor = 0;
  bool _inFlight = false;
  int _failures = 0;
  double _nextAttempt = 0;  // steady seconds
  http::TransferId _transfer = 0;
  std::minstd_rand _jitter;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace services::analytics

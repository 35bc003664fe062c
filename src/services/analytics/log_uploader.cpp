/*
 * Sends a growing log of JSON lines to a server in batches, keeping the number of bytes dealt with
 * in a cursor file. Tick reads from the cursor, joins whole valid lines into a JSON array and
 * posts it, with one request in flight at a time. After a success OnResult moves the cursor past
 * the batch; after a failure it leaves the cursor alone, so the same lines are read again once a
 * growing delay is over. A batch whose answer is lost can thus arrive twice.
 */
#include "services/analytics/log_uploader.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace services::analytics {
namespace {

constexpr std::int64_t kMaxBatchBytes = 512 * 1024;

double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Plain http passes only for localhost, the IPv6 loopback or an IPv4 literal whose first byte is
// 127; names are not resolved. The path is cut off first because it may hold an '@' too. The last
// '@' then ends the user part, so localhost@other counts as host other.
bool UploadUrlAllowed(const std::string& url) {
  std::string u = lower(url);
  if (u.rfind("https://", 0) == 0) return u.size() > 8;
  if (u.rfind("http://", 0) != 0) return false;
  std::string rest = u.substr(7);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  // An IPv6 literal has colons of its own, so it ends at ']' and not at the port's colon.
  std::string host = rest[0] == '[' ? rest.substr(0, rest.find(']') + 1) : rest.substr(0, rest.find(':'));
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return host == "localhost" || host == "[::1]";
}

LogUploader::LogUploader(std::string reporter, std::filesystem::path log, UploadConfig config,
                         std::function<void()> allSent)
    : _reporter(std::move(reporter)),
      _log(std::move(log)),
      _config(std::move(config)),
      _allSent(std::move(allSent)),
      _jitter(std::random_device{}()) {
  LoadCursor();
}

LogUploader::~LogUploader() {
  if (_inFlight) http::HttpClient::shared().cancel(_transfer);
}

std::filesystem::path LogUploader::CursorFile(const std::filesystem::path& log) {
  return std::filesystem::path(log.string() + ".cursor");
}

void LogUploader::LoadCursor() {
  std::ifstream in(CursorFile(_log));
  long long value = 0;
  if (in >> value && value >= 0) _cursor = value;
}

// Writes a temporary file and renames it over the old one, so a crash during the write leaves the
// earlier cursor in place; the next start then sends some lines again.
void LogUploader::StoreCursor() {
  auto file = CursorFile(_log);
  auto temp = std::filesystem::path(file.string() + ".tmp");
  {
    std::ofstream out(temp, std::ios::trunc);
    out << _cursor << '\n';
    if (!out) {
      engine::log::error("[" + _reporter + "] Can't write the upload cursor " + temp.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) engine::log::error("[" + _reporter + "] Can't store the upload cursor: " + ec.message());
}

void LogUploader::ResetCursor() {
  _cursor = 0;
  StoreCursor();
}

void LogUploader::Tick() {
  if (_inFlight || steadyNow() < _nextAttempt) return;
  std::error_code ec;
  auto size = static_cast<std::int64_t>(std::filesystem::file_size(_log, ec));
  if (ec) return;
  if (_cursor > size) {
    engine::log::warning("[" + _reporter + "] Upload cursor is past the end of the log; sending it again from the start");
    ResetCursor();
  }
  if (_cursor == size) return;

  std::ifstream in(_log, std::ios::binary);
  in.seekg(_cursor);
  std::string chunk(static_cast<size_t>(std::min(size - _cursor, kMaxBatchBytes)), '\0');
  in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  chunk.resize(static_cast<size_t>(in.gcount()));

  std::string body = "[";
  std::int64_t lines = 0;
  size_t pos = 0;
  while (lines < _config.batchSize) {
    size_t nl = chunk.find('\n', pos);
    if (nl == std::string::npos) break;  // a torn last line waits until it is complete
    std::string_view line(chunk.data() + pos, nl - pos);
    if (!line.empty()) {
      if (nlohmann::json::accept(line)) {
        if (lines++) body += ',';
        body.append(line);
      } else {
        engine::log::warning("[" + _reporter + "] Skipping a damaged log line at byte " +
                             std::to_string(_cursor + static_cast<std::int64_t>(pos)));
      }
    }
    pos = nl + 1;
  }
  if (pos == 0 && static_cast<std::int64_t>(chunk.size()) == kMaxBatchBytes) {
    // One line longer than any batch: no event writes that, so it is damage.
    engine::log::warning("[" + _reporter + "] Skipping an oversized log line");
    // Passes over this chunk only; the next Tick takes the rest of the line as a line of its own.
    pos = chunk.size();
  }
  // With the cursor at 1000, two lines of 200 and 300 bytes and a torn one of 50, pos is 500 and
  // end 1500; size is 1550, so reachedEnd is false.
  std::int64_t end = _cursor + static_cast<std::int64_t>(pos);
  bool reachedEnd = end == size;
  if (lines == 0) {
    // Stores the skip so that damaged lines aren't read and reported again.
    if (end != _cursor) {
      _cursor = end;
      StoreCursor();
    }
    return;
  }
  body += ']';

  http::HttpRequest request;
  request.method = "POST";
  request.url = _config.url;
  request.headers = _config.headers;
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = std::move(body);
  request.limits = _config.limits;
  request.followRedirects = false;  // a 3xx is a failure, and the key stays with the configured host
  // Set before send, so that a callback running inside send could still clear it.
  _inFlight = true;
  std::weak_ptr<int> alive = _alive;
  _transfer = http::HttpClient::shared().send(
      std::move(request),
      [this, end, reachedEnd](http::HttpResult r) { OnResult(r, end, reachedEnd); }, alive);
}

void LogUploader::OnResult(const http::HttpResult& result, std::int64_t end, bool reachedEnd) {
  _inFlight = false;
  if (result.ok()) {
    _failures = 0;
    _nextAttempt = 0;
    // Stored before the callback, which may roll the log and reset the cursor to 0; storing end
    // after that would point past the new file.
    _cursor = end;
    StoreCursor();
    if (reachedEnd && _allSent) _allSent();
    return;
  }
  ++_failures;
  // With 5 seconds at first and 60 at most, failures in a row give 5, 10, 20, 40, 60, 60, each
  // then scaled by 0.5 to 1 so that retries spread out. The cap of 30 bounds the power.
  double delay = _config.backoffInitialSeconds * std::pow(2.0, std::min(_failures - 1, 30));
  delay = std::min(delay, _config.backoffMaxSeconds);
  delay *= std::uniform_real_distribution<double>(0.5, 1.0)(_jitter);
  _nextAttempt = steadyNow() + delay;
  engine::log::warning("[" + _reporter + "] Upload failed (" + result.error + "); retrying in " +
                       std::to_string(static_cast<int>(std::ceil(delay))) + " s");
}

}  // namespace services::analytics

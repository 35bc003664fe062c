#pragma once
// Asynchronous HTTP on one libcurl multi handle. Nothing here blocks: transfers advance when the
// client is polled (once a frame, see attachToEngine), and completions are delivered from that poll,
// never from the call that started the transfer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services::http {

struct HttpLimits {
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = 15.0;
  std::int64_t maxResponseBytes = 1 << 20;
};

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // POST only
  HttpLimits limits;
  // Off for requests that carry a key: a redirect would hand the key's headers to another host.
  bool followRedirects = true;
};

struct HttpResult {
  long status = 0;     // 0 when no response arrived
  std::string error;   // empty only on a complete 2xx response
  std::string body;
  bool ok() const { return error.empty(); }
};

using HttpCallback = std::function<void(HttpResult)>;
using TransferId = std::uint64_t;

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();  // cancels every transfer without waiting
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process's client, polled by the current engine's frame loop once attached.
  static HttpClient& shared();

  // Registers poll() into the current engine's frame loop (idempotent per engine) and cancels
  // everything when that engine shuts down.
  void attachToEngine();

  // Starts a transfer. `owner`, when given, ties it to an object: once that is gone the transfer is
  // cancelled and never calls back. A request that can't start still completes through poll().
  TransferId send(HttpRequest request, HttpCallback callback);
  TransferId send(HttpRequest request, HttpCallback callback, std::weak_ptr<const void> owner);
  void cancel(TransferId id);
  void cancelAll();

  // Advances transfers without waiting and delivers the finished ones.
  void poll();
  size_t pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace services::http

/*
 * Runs HTTP transfers on a single libcurl multi handle. A request goes from send into the
 * transfers map; poll drives libcurl, moves what has finished into the delivering list, and then
 * runs the callbacks from there. A request that could not start takes the same path with an error
 * text, so callers get failures in one way. Cancelling has to look in both places, because a
 * finished transfer may still be waiting for its callback. There is no locking here, so calls must
 * not overlap across threads.
 */
#include "services/http/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace services::http {
namespace {

// Completions run early in the update phase, so behaviours see a result in the frame it arrives.
constexpr int kPollOrder = -500;

// Held as a function-local static in the HttpClient constructor, so libcurl is set up once, before
// the first multi handle exists.
struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

bool schemeAllowed(const std::string& url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

long toMillis(double seconds) {
  if (!(seconds > 0)) return 1;  // NaN or non-positive: fail fast rather than wait for ever
  double ms = seconds * 1000.0;
  // The cap keeps the cast to long defined for huge values; an ordinary 2.5 seconds becomes 2500.
  return ms >= static_cast<double>(std::numeric_limits<long>::max() / 2) ? std::numeric_limits<long>::max() / 2
                                                                         : static_cast<long>(ms);
}

}  // namespace

// One request from send to delivery. libcurl holds raw pointers to this object and its error
// buffer, so it stays at one heap address and only the unique_ptr to it moves.
struct Transfer {
  TransferId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpCallback callback;
  std::weak_ptr<const void> owner;
  // Tells "no owner given" from "owner gone", since a default weak_ptr also counts as expired.
  bool owned = false;
  std::string body;
  std::int64_t limit = 0;
  bool tooLarge = false;
  std::string startError;  // set when the request could not be started
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because libcurl does not copy the header list and may refer to it
  // until then. The handle must already be out of the multi handle; see detach.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
  bool ownerGone() const { return owned && owner.expired(); }
};

struct HttpClient::Impl {
  CURLM* multi = nullptr;
  std::map<TransferId, std::unique_ptr<Transfer>> transfers;
  // Finished transfers whose callbacks are due in the current poll; empty between polls.
  std::vector<std::unique_ptr<Transfer>> delivering;
  TransferId nextId = 1;
  bool polling = false;
  engine::Engine* engine = nullptr;
  int loopId = 0;
  int shutdownId = 0;

  // A transfer with a start error was never added to the multi handle, so there is nothing to
  // remove.
  void detach(std::unique_ptr<Transfer>& t) {
    if (t->easy && t->startError.empty()) curl_multi_remove_handle(multi, t->easy);
  }
};

// Collects the body. Returning less than n makes libcurl fail the transfer, and tooLarge lets
// resultOf report the size instead of a plain write error. With a limit of 10 and 8 bytes held, a
// chunk of 3 aborts while a chunk of 2 still fits.
static size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (static_cast<std::int64_t>(t->body.size() + n) > t->limit) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  static GlobalInit init;
  impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  cancelAll();
  // The engine may have gone before this client, so its loop is touched only if it is still the
  // current one.
  if (impl_->engine && engine::Engine::exists() && &engine::Engine::current() == impl_->engine) {
    impl_->engine->loop().remove(impl_->loopId);
    impl_->engine->shuttingDown.unsubscribe(impl_->shutdownId);
  }
  curl_multi_cleanup(impl_->multi);
}

HttpClient& HttpClient::shared() {
  // Never destroyed: transfers may still be listed when static destructors run.
  static HttpClient* client = new HttpClient();
  return *client;
}

void HttpClient::attachToEngine() {
  if (!engine::Engine::exists()) return;
  auto& e = engine::Engine::current();
  if (impl_->engine == &e) return;
  impl_->engine = &e;
  impl_->loopId = e.loop().add(engine::Phase::Update, kPollOrder, [this] { poll(); }, "http.poll");
  impl_->shutdownId = e.shuttingDown.subscribe([this] {
    cancelAll();
    if (impl_->engine) {
      impl_->engine->loop().remove(impl_->loopId);
      impl_->engine->shuttingDown.unsubscribe(impl_->shutdownId);
    }
    // Forgetting the engine lets a later attachToEngine register again, even if the next engine
    // has the same address.
    impl_->engine = nullptr;
  });
}

TransferId HttpClient::send(HttpRequest request, HttpCallback callback, std::weak_ptr<const void> owner) {
  TransferId id = send(std::move(request), std::move(callback));
  // The entry is sure to exist, as the other send adds one even when the request could not start.
  // An owner that is already gone, or an empty weak_ptr, means the next poll drops the transfer
  // silently.
  auto& t = impl_->transfers.at(id);
  t->owner = std::move(owner);
  t->owned = true;
  return id;
}

TransferId HttpClient::send(HttpRequest request, HttpCallback callback) {
  auto t = std::make_unique<Transfer>();
  t->id = impl_->nextId++;
  t->callback = std::move(callback);
  t->limit = std::max<std::int64_t>(0, request.limits.maxResponseBytes);
  if (request.url.empty()) t->startError = "no URL";
  else if (!schemeAllowed(request.url)) t->startError = "only http and https URLs are allowed";
  else if (request.method != "GET" && request.method != "POST") t->startError = "unsupported method " + request.method;

  if (t->startError.empty()) {
    CURL* easy = t->easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(request.limits.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMillis(request.limits.totalTimeoutSeconds));
    // Stops a response whose announced size is over the limit before its body is read; writeBody
    // covers sizes that are not announced.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    for (auto& [name, value] : request.headers) t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    if (request.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // The size must be set before COPYPOSTFIELDS, which otherwise measures up to the first zero
      // byte. The copy is needed because request ends with this call.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) t->startError = "could not start the transfer";
  }
  TransferId id = t->id;
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

void HttpClient::cancel(TransferId id) {
  if (auto it = impl_->transfers.find(id); it != impl_->transfers.end()) {
    impl_->detach(it->second);
    impl_->transfers.erase(it);
  }
  // Already finished, but perhaps not called back yet: the entry stays so that the indexes in poll
  // hold, and only its callback is dropped.
  for (auto& t : impl_->delivering)
    if (t && t->id == id) t->callback = nullptr;
}

void HttpClient::cancelAll() {
  for (auto& [id, t] : impl_->transfers) impl_->detach(t);
  impl_->transfers.clear();
  for (auto& t : impl_->delivering)
    if (t) t->callback = nullptr;
}

size_t HttpClient::pending() const { return impl_->transfers.size(); }

// Status and body are filled in for failures too, so a 404 gives its page along with the error
// "HTTP 404". A start error leaves the status at 0, and the code is ignored.
static HttpResult resultOf(Transfer& t, CURLcode code) {
  HttpResult r;
  if (!t.startError.empty()) {
    r.error = t.startError;
    return r;
  }
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
  r.body = std::move(t.body);
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "response larger than " + std::to_string(t.limit) + " bytes";
  } else if (code != CURLE_OK) {
    r.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    if (r.error.empty()) r.error = "transfer failed";
  } else if (r.status < 200 || r.status > 299) {
    r.error = "HTTP " + std::to_string(r.status);
  }
  return r;
}

void HttpClient::poll() {
  // A callback that calls poll again returns here, which keeps the delivering list unchanged under
  // the loop below.
  if (impl_->polling) return;
  impl_->polling = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{impl_->polling};

  // Orphaned transfers are dropped before libcurl runs, so no more work is done for them.
  for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
    if (it->second->ownerGone()) {
      impl_->detach(it->second);
      it = impl_->transfers.erase(it);
    } else {
      ++it;
    }
  }
  int running = 0;
  if (!impl_->transfers.empty()) curl_multi_perform(impl_->multi, &running);

  // Only ids and codes are kept, because a message from libcurl does not survive removing its
  // handle.
  std::vector<std::pair<TransferId, CURLcode>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (t) finished.emplace_back(t->id, msg->data.result);
  }
  for (auto& [id, t] : impl_->transfers)
    if (!t->startError.empty()) finished.emplace_back(id, CURLE_OK);

  // Filled in step with delivering, so results[i] belongs to delivering[i].
  std::vector<HttpResult> results;
  for (auto& [id, code] : finished) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) continue;
    impl_->detach(it->second);
    results.push_back(resultOf(*it->second, code));
    impl_->delivering.push_back(std::move(it->second));
    impl_->transfers.erase(it);
  }
  // Callbacks may start, cancel or destroy anything, this client's transfers included.
  for (size_t i = 0; i < impl_->delivering.size(); ++i) {
    Transfer& t = *impl_->delivering[i];
    if (!t.callback || t.ownerGone()) continue;
    // Moved to a local so that a cancel from inside the callback cannot destroy the function while
    // it runs.
    auto callback = std::move(t.callback);
    t.callback = nullptr;
    try {
      callback(std::move(results[i]));
    } catch (const std::exception& e) {
      engine::log::error(std::string("[HttpClient] Completion failed: ") + e.what());
    }
  }
  impl_->delivering.clear();
}

}  // namespace services::http

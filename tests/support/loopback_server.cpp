/*
 * Runs an httplib server on a background thread and lets the test steer its answers while requests
 * are in flight. The constructor registers the routes, binds a free port and then listens, so
 * url() has a port as soon as construction ends. Handlers run on pool threads and share one Impl
 * with the test thread: its mutex guards the fault queue, the flags and the request records, and
 * its condition variable wakes handlers that hang. Destruction frees the hanging handlers first,
 * then stops the server and joins the thread.
 */
#include "support/loopback_server.hpp"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace test_support {
namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
void makeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  X509* x509 = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
  // Offsets in seconds from now: valid from an hour ago, so a slightly slow clock does not find it
  // not yet valid, until an hour ahead.
  X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
  X509_set_pubkey(x509, pkey);
  X509_NAME* name = X509_get_subject_name(x509);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  // The issuer is the certificate's own subject and its own key signs it. Signing comes last
  // because the signature covers the fields set above.
  X509_set_issuer_name(x509, name);
  X509_sign(x509, pkey, EVP_sha256());
  FILE* f = std::fopen(cert.c_str(), "wb");
  PEM_write_X509(f, x509);
  std::fclose(f);
  f = std::fopen(key.c_str(), "wb");
  // The null cipher leaves the key unencrypted, so the server can load it without a password.
  PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  // X509_set_pubkey took its own reference to the key, so both objects need freeing here.
  X509_free(x509);
  EVP_PKEY_free(pkey);
}

}  // namespace

struct LoopbackServer::Impl {
  std::filesystem::path dir;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool tls = false;

  // Guards the fields below. Those above are set while the constructor runs and only read by
  // handlers afterwards.
  mutable std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::vector<std::string> collectFaults;
  bool hangCollects = false;
  int collectCalls = 0;
  std::vector<std::string> collected;
  std::vector<httplib::Headers> collectHeaders;
  std::map<std::string, int> hits;

  // Gives up after 10 s and returns just the same, so a test that forgets to release gets a late
  // answer rather than a stuck handler. Must be called without the mutex held, as it locks it
  // itself.
  void waitForRelease() {
    std::unique_lock lock(mutex);
    released.wait_for(lock, std::chrono::seconds(10), [this] { return release; });
  }
  void count(const std::string& path) {
    std::lock_guard lock(mutex);
    ++hits[path];
  }
};

LoopbackServer::LoopbackServer(bool tls) : impl_(std::make_unique<Impl>()) {
  auto& m = *impl_;
  m.tls = tls;
  if (tls) {
    std::random_device rd;
    // The process id and a random number keep test processes running side by side out of each
    // other's files.
    m.dir = std::filesystem::temp_directory_path() /
            ("bulwark_tls_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(m.dir);
    makeCertificate(m.dir / "cert.pem", m.dir / "key.pem");
    m.server = std::make_unique<httplib::SSLServer>((m.dir / "cert.pem").c_str(), (m.dir / "key.pem").c_str());
  } else {
    m.server = std::make_unique<httplib::Server>();
  }
  auto& s = *m.server;
  // Handlers keep this raw pointer. It stays valid because the destructor joins the server thread
  // before Impl is freed.
  Impl* self = impl_.get();
  s.new_task_queue = [] { return new httplib::ThreadPool(64); };  // hanging routes must not starve the rest
  s.set_keep_alive_max_count(1);  // close after each answer, so stop() never waits on an idle connection
  // The logger runs after a handler has returned, so a request still waiting in /slow is not yet
  // in hits().
  s.set_logger([self](const httplib::Request& req, const httplib::Response&) { self->count(req.path); });
  s.Get("/slow", [self](const httplib::Request&, httplib::Response& res) {
    self->waitForRelease();
    res.set_content("late", "text/plain");
  });
  s.Get("/500", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("server error", "text/plain");
  });
  s.Get("/garbage", [](const httplib::Request&, httplib::Response& res) { res.set_content("{\"a\": [1, 2", "application/json"); });
  s.Get("/array", [](const httplib::Request&, httplib::Response& res) { res.set_content("[]", "application/json"); });
  s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
  s.Get("/204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(2 << 20, 'x'), "text/plain");
  });
  s.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
    // The provider is made per request, so sent starts at 0 for each. 32 chunks of 64 KiB make 2
    // MiB, and the 33rd call ends the stream.
    res.set_chunked_content_provider("text/plain", [sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
      std::string chunk(64 * 1024, 'y');
      if (sent >= (2u << 20)) {
        sink.done();
        return true;
      }
      sent += chunk.size();
      return sink.write(chunk.data(), chunk.size());
    });
  });
  s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  s.Get("/file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
  s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset > 0) return false;  // drops the connection with 990 bytes still owed
      return sink.write("0123456789", 10);
    });
  });
  s.Get("/emptyobject", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  s.Get("/html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>Sign in to the network</body></html>", "text/html");
  });
  s.Get("/ip", [](const httplib::Request&, httplib::Response& res) { res.set_content("203.0.113.7\n", "text/plain"); });
  s.Get("/geo", [](const httplib::Request&, httplib::Response& res) {
    // Value types are mixed: the coordinates are strings, the status a number and the last field
    // null.
    res.set_content(R"({"geoplugin_request":"203.0.113.7","geoplugin_status":200,"geoplugin_city":"Zürich",)"
                    R"("geoplugin_countryCode":"CH","geoplugin_inEU":0,"geoplugin_latitude":"47.3769",)"
                    R"("geoplugin_longitude":"8.5417","geoplugin_timezone":"Europe/Zurich","geoplugin_dmaCode":null})",
                    "application/json");
  });
  s.Post("/collect", [self](const httplib::Request& req, httplib::Response& res) {
    bool hang;
    std::string fault;
    {
      // The lock covers only the choice of fault. Held any longer, it would deadlock with
      // waitForRelease(), which takes the same mutex. A queued fault is used up even when the post
      // hangs anyway.
      std::lock_guard lock(self->mutex);
      ++self->collectCalls;
      hang = self->hangCollects;
      if (!self->collectFaults.empty()) {
        fault = self->collectFaults.front();
        self->collectFaults.erase(self->collectFaults.begin());
      }
    }
    if (hang || fault == "slow") self->waitForRelease();
    if (fault == "500") {
      res.status = 500;
      return;
    }
    if (fault == "redirect") {
      res.set_redirect("/collect");
      return;
    }
    if (fault == "cut") {
      // Announces 100 bytes but sends one: the call at offset 1 returns false and the connection
      // drops with 99 still owed.
      res.set_content_provider(100, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
        return offset == 0 && sink.write("{", 1);
      });
      return;
    }
    if (fault == "big") {
      res.set_content(std::string(2 << 20, ' '), "application/json");
      return;
    }
    // Reached without a fault, or after a "slow" or hanging post is released, so a post the client
    // has already given up on is still recorded. Body and headers go in under one lock and keep
    // matching indexes.
    std::lock_guard lock(self->mutex);
    self->collected.push_back(req.body);
    self->collectHeaders.push_back(req.headers);
    res.status = 200;
    res.set_content("{}", "application/json");
  });
  m.port = s.bind_to_any_port("127.0.0.1");
  if (m.port <= 0) throw std::runtime_error("loopback server could not bind");
  m.thread = std::thread([self] { self->server->listen_after_bind(); });
  // Waits up to 500 * 2 ms = 1 s for the listener. stop() has no effect on a server not yet
  // running, so a test ending at once could otherwise block in the join.
  for (int i = 0; i < 500 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

LoopbackServer::~LoopbackServer() {
  releaseHangs();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  if (!impl_->dir.empty()) std::filesystem::remove_all(impl_->dir);
}

// The path is appended straight after the port, so it must bring its own leading slash.
std::string LoopbackServer::url(const std::string& path) const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port) + path;
}

void LoopbackServer::releaseHangs() {
  {
    std::lock_guard lock(impl_->mutex);
    // Stays set, so later /slow requests answer at once until hangCollects(true) clears it.
    impl_->release = true;
    impl_->hangCollects = false;
  }
  impl_->released.notify_all();
}

// Replaces what is left of the queue rather than adding to it; an empty list clears it.
void LoopbackServer::collectFaults(std::vector<std::string> faults) {
  std::lock_guard lock(impl_->mutex);
  impl_->collectFaults = std::move(faults);
}

void LoopbackServer::hangCollects(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->hangCollects = on;
  // Without this an earlier releaseHangs() would let the posts straight through. Turning hanging
  // off does not wake posts already waiting.
  if (on) impl_->release = false;
}

std::vector<std::string> LoopbackServer::collected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->collected;
}

// Posts without the header are skipped, so the result can be shorter than collected() and its
// indexes need not match.
std::vector<std::string> LoopbackServer::collectHeaders(const std::string& name) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> out;
  for (auto& h : impl_->collectHeaders)
    if (auto it = h.find(name); it != h.end()) out.push_back(it->second);
  return out;
}

// Counted on arrival, so faulted and hanging posts are included, unlike in collected().
int LoopbackServer::collectCalls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->collectCalls;
}

int LoopbackServer::hits(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->hits.find(path);
  return it == impl_->hits.end() ? 0 : it->second;
}

}  // namespace test_support

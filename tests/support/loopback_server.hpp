#pragma once
// A real HTTP (or HTTPS, with a certificate made at run time that nobody trusts) server on
// 127.0.0.1 for the network tests. Fixed routes answer the faults a client must survive:
//   /slow (answers only when released), /500, /garbage, /array ([]), /empty (200, no body), /204,
//   /big (2 MiB, length announced), /bigchunked (2 MiB, no length), /loop (redirects to itself),
//   /file (redirect to file://), /cut (closes mid-body), /emptyobject ({}), /html (a portal page),
//   /ip (an address), /geo (a location answer), /collect (POST; records bodies and headers).
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class LoopbackServer {
 public:
  explicit LoopbackServer(bool tls = false);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path) const;
  // Lets every /slow (and hanging /collect) answer now.
  void releaseHangs();

  // /collect answers the next posts with these faults in turn: "500", "redirect", "cut", "slow"
  // (answers only when released), "big" (a 2 MiB answer); then it accepts.
  void collectFaults(std::vector<std::string> faults);
  // /collect hangs (until released) while set.
  void hangCollects(bool on);
  std::vector<std::string> collected() const;  // request bodies of answered 2xx posts
  std::vector<std::string> collectHeaders(const std::string& name) const;
  int collectCalls() const;
  int hits(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support

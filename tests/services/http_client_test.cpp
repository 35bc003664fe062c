/*
 * Checks URL escaping with a table, and the shared HTTP client against a local server. A transfer
 * begins with send, but its callback runs later from a poll, so tests attach the client to the
 * engine and pump frames until the result is in. The other cases end transfers early: through
 * cancel, through an owner that goes away, or by destroying the engine.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "services/http/http_client.hpp"
#include "services/http/url_escape.hpp"
#include "support/loopback_server.hpp"
#include "support/net_test.hpp"

namespace {

using services::http::EscapeURL;
using services::http::HttpClient;
using services::http::HttpRequest;
using services::http::HttpResult;

// Escaping works on UTF-8 bytes, so é gives two escapes. A space becomes +, which is why a real
// plus has to become %2B. Values below 16 keep two digits, as in %0A.
TEST(EscapeURL, KeepsTheUnreservedSetAndEncodesTheRestUpperCase) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"two words", "two+words"},
      {"a+b", "a%2Bb"},
      {"é", "%C3%A9"},
      {"&?=#%/:", "%26%3F%3D%23%25%2F%3A"},
      {"\n\x7f", "%0A%7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeURL(c.in), c.out) << c.in;
}

class HttpClientTest : public NetTest {
 protected:
  HttpRequest get(const std::string& path) {
    HttpRequest r;
    r.url = server_.url(path);
    r.limits = settings_.limits();
    return r;
  }
  test_support::LoopbackServer server_;
};

TEST_F(HttpClientTest, CompletesOnlyFromThePollOfALaterFrame) {
  auto& client = HttpClient::shared();
  client.attachToEngine();
  int calls = 0;
  HttpResult got;
  client.send(HttpRequest{}, [&](HttpResult r) { ++calls, got = r; });  // fails at once: no URL
  client.send(get("/ip"), [&](HttpResult r) { ++calls, got = r; });
  // Even the request that failed at once has not called back from inside send, so callers need not
  // expect their callback before send returns.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(pump([&] { return calls == 2; }));
  EXPECT_TRUE(got.ok());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "203.0.113.7\n");
}

TEST_F(HttpClientTest, ATransferWhoseOwnerIsGoneNeverCallsBack) {
  auto& client = HttpClient::shared();
  client.attachToEngine();
  int calls = 0;
  auto owner = std::make_shared<int>(0);
  // The client must not keep the owner alive: once the test drops its pointer, one frame is enough
  // to remove the transfer.
  client.send(get("/slow"), [&](HttpResult) { ++calls; }, owner);
  frames(2);
  owner.reset();
  frames(1);
  EXPECT_EQ(client.pending(), 0u);
  // The server answers only after the transfer was dropped, and the wait that follows gives a late
  // callback time to show itself.
  server_.releaseHangs();
  pumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, CallbacksMayCancelAndStartTransfers) {
  auto& client = HttpClient::shared();
  client.attachToEngine();
  std::vector<std::string> order;
  // Declared first because the first callback captures it by reference. It has its real id by the
  // time that callback runs, since callbacks wait for a poll.
  services::http::TransferId second = 0;
  client.send(HttpRequest{}, [&](HttpResult) {
    order.push_back("first");
    client.cancel(second);  // finished in the same poll, not yet delivered
    client.send(get("/ip"), [&](HttpResult r) { order.push_back("third " + std::to_string(r.status)); });
  });
  second = client.send(HttpRequest{}, [&](HttpResult) { order.push_back("second"); });
  ASSERT_TRUE(pump([&] { return order.size() >= 2; }));
  // If the cancel came too late, "second" would be in the list before the answer to the new
  // transfer.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third 200"}));
}

TEST_F(HttpClientTest, EngineShutdownCancelsWithoutWaiting) {
  auto& client = HttpClient::shared();
  client.attachToEngine();
  int calls = 0;
  client.send(get("/slow"), [&](HttpResult) { ++calls; });
  frames(3);
  auto start = std::chrono::steady_clock::now();
  engine_.reset();
  // The /slow request is still unanswered here, so a shutdown that waited for it would go over the
  // limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(client.pending(), 0u);
  // Polling by hand after the shutdown must not deliver the cancelled transfer.
  client.poll();
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
  auto& client = HttpClient::shared();
  client.attachToEngine();
  HttpRequest r = get("/collect");
  r.method = "POST";
  r.body = "[1,2]";
  r.headers = {{"X-Api-Key", "k1"}};
  bool done = false;
  // The flag is set only by a successful answer, so a failed post shows up as the pump below
  // giving up.
  client.send(r, [&](HttpResult res) { done = res.ok(); });
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_EQ(server_.collected(), std::vector<std::string>{"[1,2]"});
  EXPECT_EQ(server_.collectHeaders("X-Api-Key"), std::vector<std::string>{"k1"});
}

}  // namespace

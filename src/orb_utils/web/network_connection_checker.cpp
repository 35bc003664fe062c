/*
 * Sends one request to the configured echo URL and turns the reply into a success or a fail
 * callback. The lambda owns both callbacks until the result arrives, and the check itself keeps no
 * state between calls.
 */
#include "orb_utils/web/network_connection_checker.hpp"

#include <arpa/inet.h>

#include <string>

#include "services/http/http_client.hpp"
#include "services/services_settings.hpp"

namespace orb_utils::web {
namespace {

bool isIpAddress(std::string text) {
  auto first = text.find_first_not_of(" \t\r\n");
  // Text of whitespace alone stops here, before npos could enter the substring arithmetic.
  if (first == std::string::npos) return false;
  // inet_pton rejects surrounding whitespace, so a body ending in a newline has to be trimmed
  // first.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // 16 bytes fit an IPv6 address, the larger of the two forms.
  unsigned char buffer[16];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

void NetworkConnectionChecker::Check(std::function<void()> success, std::function<void()> fail) {
  auto& client = ::services::http::HttpClient::shared();
  client.attachToEngine();
  const auto& settings = ::services::ServicesSettings::Current();
  ::services::http::HttpRequest request;
  request.url = settings.ipEchoUrl;
  request.limits = settings.limits();
  client.send(std::move(request), [success = std::move(success), fail = std::move(fail)](::services::http::HttpResult r) {
    bool reachable = r.ok() && r.status == 200 && isIpAddress(r.body);
    if (reachable) {
      if (success) success();
    } else if (fail) {
      fail();
    }
  });
}

}  // namespace orb_utils::web

#pragma once
// Is the internet reachable: a GET to the plain-text IP echo service of the settings. Success needs
// status 200 and a body that is an IP address (a captive portal's page or an empty body is a
// failure). Missing callbacks are skipped.
#include <functional>

namespace orb_utils::web {

class NetworkConnectionChecker {
 public:
  static void Check(std::function<void()> success, std::function<void()> fail);
};

}  // namespace orb_utils::web

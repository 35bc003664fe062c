#pragma once
// Level progress events, each a bare name, for both analytics back ends.
#include <string_view>

namespace runtime::services::analytics {

class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  virtual void SendRequest(std::string_view message) = 0;
};

}  // namespace runtime::services::analytics

#pragma once
// Forwards each event at once: one product-analytics event and one progression event (status
// Complete, the name as first level). Queuing, upload and offline storage are the back ends' business.
#include "app/analytics/ianalytics_service.hpp"
#include "di/inject.hpp"

namespace runtime::services::analytics::impl {

class AnalyticsService final : public IAnalyticsService {
 public:
  using Interfaces = di::Interfaces<IAnalyticsService>;

  void SendRequest(std::string_view message) override;
};

}  // namespace runtime::services::analytics::impl

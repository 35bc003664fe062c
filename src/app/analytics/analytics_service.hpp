#pragma once
// Forwards each event at once: one product-analytics event and one progression event (status
// Complete, the name as first level, "assist" as second while the player's assist is on). Queuing,
// upload and offline storage are the back ends' business.
#include <memory>

#include "app/analytics/ianalytics_service.hpp"
#include "di/inject.hpp"
#include "game/combat/level/parry_timing.hpp"

namespace runtime::services::analytics::impl {

class AnalyticsService final : public IAnalyticsService {
 public:
  using Interfaces = di::Interfaces<IAnalyticsService>;
  using Inject = di::Inject<di::Opt<::game::combat::IParryAssist>>;
  static constexpr const char* ASSIST_LEVEL = "assist";
  explicit AnalyticsService(std::shared_ptr<::game::combat::IParryAssist> assist = nullptr)
      : _assist(std::move(assist)) {}

  void SendRequest(std::string_view message) override;

 private:
  std::shared_ptr<::game::combat::IParryAssist> _assist;
};

}  // namespace runtime::services::analytics::impl

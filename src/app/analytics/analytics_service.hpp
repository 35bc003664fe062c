#pragma once
// Forwards each event at once: one product-analytics event with the property "assist" (true or
// false) and one progression event (status Complete, the name as first level, "assist" as second
// when the level is played with the assist). One service serves one level (the game context): the
// level is played with the assist once it was on at any of the level's events, its start included,
// so a level where it was switched on midway says so at its end. Queuing, upload and offline
// storage are the back ends' business.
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
  static constexpr const char* ASSIST_PROPERTY = "assist";
  explicit AnalyticsService(std::shared_ptr<::game::combat::IParryAssist> assist = nullptr)
      : _assist(std::move(assist)) {}

  void SendRequest(std::string_view message) override;

 private:
  std::shared_ptr<::game::combat::IParryAssist> _assist;
  bool _playedWithAssist = false;
};

}  // namespace runtime::services::analytics::impl

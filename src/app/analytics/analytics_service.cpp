/*
 * Sends one event name to both back ends in the same call, after updating the assist flag, so both
 * report the same value.
 */
#include "app/analytics/analytics_service.hpp"

#include "services/analytics/game_analytics.hpp"
#include "services/analytics/product_analytics.hpp"

namespace runtime::services::analytics::impl {

void AnalyticsService::SendRequest(std::string_view message) {
  // Without an assist the flag stays false; once true, it is not asked for again.
  if (!_playedWithAssist && _assist) _playedWithAssist = _assist->AssistOn();
  const bool assist = _playedWithAssist;
  ::services::analytics::ProductAnalytics::Instance().LogEvent(message, {{ASSIST_PROPERTY, assist}});
  ::services::analytics::GameAnalytics::Instance().AddProgressionEvent(
      ::services::analytics::EProgressionStatus::Complete, message, assist ? ASSIST_LEVEL : "");
}

}  // namespace runtime::services::analytics::impl

#include "services/analytics/game_analytics.hpp"

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"
#include "services/analytics/event_line.hpp"
#include "services/services_settings.hpp"

namespace services::analytics {

const char* ToString(EProgressionStatus status) {
  switch (status) {
    case EProgressionStatus::Start: return "Start";
    case EProgressionStatus::Complete: return "Complete";
    case EProgressionStatus::Fail: return "Fail";
  }
  return "Undefined";
}

GameAnalytics& GameAnalytics::Instance() {
  static GameAnalytics instance;
  return instance;
}

void GameAnalytics::Initialize() {
  const auto& s = ServicesSettings::Current();
  std::optional<UploadConfig> upload;
  if (!s.gameAnalyticsUploadUrl.empty() && !s.gameAnalyticsKey.empty()) {
    UploadConfig config{s.gameAnalyticsUploadUrl, {{"X-Api-Key", s.gameAnalyticsKey}}, s.uploadBatchSize,
                        s.backoffInitialSeconds, s.backoffMaxSeconds, s.limits()};
    if (!s.gameAnalyticsSecret.empty()) config.headers.emplace_back("X-Api-Secret", s.gameAnalyticsSecret);
    upload = std::move(config);
  } else if (!s.gameAnalyticsUploadUrl.empty()) {
    engine::log::warning("[GameAnalytics] An upload endpoint is set but no game key; events stay local");
  }
  Open(engine::Application::appFolder(), std::move(upload), s.logRollBytes);
}

void GameAnalytics::AddProgressionEvent(EProgressionStatus status, std::string_view level1, std::string_view level2,
                                        std::string_view level3) {
  std::string& out = Buffer();
  out.push_back('{');
  AppendIdAndTime(out);
  out.append(",\"status\":\"");
  out.append(ToString(status));
  out.append("\",\"level1\":");
  AppendJsonString(out, level1);
  if (!level2.empty()) {
    out.append(",\"level2\":");
    AppendJsonString(out, level2);
  }
  if (!level3.empty()) {
    out.append(",\"level3\":");
    AppendJsonString(out, level3);
  }
  out.append("}\n");
}

}  // namespace services::analytics

#include "services/analytics/product_analytics.hpp"

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"
#include "services/analytics/event_line.hpp"
#include "services/services_settings.hpp"

namespace services::analytics {

ProductAnalytics& ProductAnalytics::Instance() {
  static ProductAnalytics instance;
  return instance;
}

void ProductAnalytics::Initialize(const std::string& apiKey) {
  const auto& s = ServicesSettings::Current();
  std::optional<UploadConfig> upload;
  if (!s.productAnalyticsUploadUrl.empty() && !apiKey.empty()) {
    upload = UploadConfig{s.productAnalyticsUploadUrl, {{"X-Api-Key", apiKey}}, s.uploadBatchSize,
                          s.backoffInitialSeconds, s.backoffMaxSeconds, s.limits()};
  } else if (!s.productAnalyticsUploadUrl.empty()) {
    engine::log::warning("[ProductAnalytics] An upload endpoint is set but no API key; events stay local");
  }
  Open(engine::Application::appFolder(), std::move(upload), s.logRollBytes);
  if (_logging) engine::log::info("[ProductAnalytics] Initialised; event log " + LogPath().string());
}

void ProductAnalytics::LogEvent(std::string_view name) {
  std::string& out = Buffer();
  out.push_back('{');
  AppendIdAndTime(out);
  out.append(",\"event\":");
  AppendJsonString(out, name);
  out.append("}\n");
  if (_logging) {
    _pendingNames.append(name);
    _pendingNames.push_back('\n');
  }
}

void ProductAnalytics::OnWritten() {
  size_t start = 0;
  while (start < _pendingNames.size()) {
    size_t nl = _pendingNames.find('\n', start);
    engine::log::info("[ProductAnalytics] Event: " + _pendingNames.substr(start, nl - start));
    start = nl + 1;
  }
  _pendingNames.clear();
}

}  // namespace services::analytics

/*
 * Turns an event into one NDJSON line in the buffer inherited from EventBackend, and copies event
 * names to the engine log when OnWritten receives the written text. Initialize reads the current
 * settings and hands the app folder, the roll size and an optional upload set-up to Open. Both
 * LogEvent forms put the event name last, and OnWritten relies on that to cut it out again.
 */
#include "services/analytics/product_analytics.hpp"

#include <cstring>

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
  // Upload needs both the endpoint and the key; otherwise the optional stays empty and Open gets
  // no upload set-up.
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
  // Written in place: this runs on the main thread for every event.
  constexpr std::string_view kEvent = ",\"event\":";
  LineBuffer& out = Buffer();
  // Room for the opening brace, id and time, key and unescaped name, plus 4 bytes for two quotes,
  // the closing brace and the newline.
  char* p = out.Reserve(1 + kIdAndTimeMax + kEvent.size() + name.size() + 4);
  *p++ = '{';
  p += WriteIdAndTime(p);
  std::memcpy(p, kEvent.data(), kEvent.size());
  p += kEvent.size();
  if (WritePlainJsonString(p, name)) {
    p[0] = '}';
    p[1] = '\n';
    out.Commit(p + 2);
  } else {
    // Escaping can make the name outgrow the reserved space, so only the prefix is committed here
    // and the rest is appended as a string.
    out.Commit(p);
    std::string escaped;
    AppendJsonString(escaped, name);
    escaped += "}\n";
    out.Append(escaped);
  }
}

void ProductAnalytics::LogEvent(std::string_view name, std::initializer_list<EventProperty> properties) {
  if (properties.size() == 0) return LogEvent(name);
  // The event's name stays last, so a line still ends in ,"event":<name>}.
  std::string line = "{";
  AppendIdAndTime(line);
  line += ",\"properties\":{";
  bool first = true;
  for (const EventProperty& p : properties) {
    if (!first) line += ',';
    first = false;
    AppendJsonString(line, p.name);
    line += p.value ? ":true" : ":false";
  }
  line += "},\"event\":";
  AppendJsonString(line, name);
  line += "}\n";
  Buffer().Append(line);
}

void ProductAnalytics::OnWritten(std::string_view written) {
  if (!_logging) return;
  // Each line ends in ,"event":<name as JSON>}; the log shows the name as written.
  constexpr std::string_view kEvent = ",\"event\":";
  size_t start = 0;
  while (start < written.size()) {
    size_t end = written.find('\n', start);
    if (end == std::string_view::npos) end = written.size();
    std::string_view line = written.substr(start, end - start);
    // The last match is the real key, since quotes inside a JSON name are escaped. For the name
    // start the tail is "start"}, 8 characters; taking off 3 for the quotes and brace leaves 5.
    if (auto at = line.rfind(kEvent); at != std::string_view::npos && line.size() >= at + kEvent.size() + 1)
      engine::log::info("[ProductAnalytics] Event: " +
                        std::string(line.substr(at + kEvent.size() + 1, line.size() - at - kEvent.size() - 3)));
    start = end + 1;
  }
}

}  // namespace services::analytics

/*
 * Turns progression events into JSON lines in the inherited buffer, and sets up the log and its
 * upload from the settings. AddProgressionEvent only writes to memory; the base class's Flush does
 * the file write later. Events added before Initialize stay in the buffer until Open has given
 * Flush a file.
 */
#include "services/analytics/game_analytics.hpp"

#include <cstring>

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
    // The secret is optional: with only a key the upload still goes ahead.
    if (!s.gameAnalyticsSecret.empty()) config.headers.emplace_back("X-Api-Secret", s.gameAnalyticsSecret);
    upload = std::move(config);
  } else if (!s.gameAnalyticsUploadUrl.empty()) {
    engine::log::warning("[GameAnalytics] An upload endpoint is set but no game key; events stay local");
  }
  Open(engine::Application::appFolder(), std::move(upload), s.logRollBytes);
}

void GameAnalytics::AddProgressionEvent(EProgressionStatus status, std::string_view level1, std::string_view level2,
                                        std::string_view level3) {
  // Written in place: this runs on the main thread for every event.
  constexpr std::string_view kStatus = ",\"status\":\"";
  constexpr std::string_view kLevel1 = "\",\"level1\":";
  std::string_view statusText = ToString(status);
  LineBuffer& out = Buffer();
  // The 4 covers level1's two quotes, the brace and the newline. kIdAndTimeMax is needed in full
  // because WriteIdAndTime copies fixed-size blocks that run past its text. "Start" with "w1"
  // reserves 1 + 112 + 11 + 5 + 11 + 2 + 4 = 146 bytes.
  char* p = out.Reserve(1 + kIdAndTimeMax + kStatus.size() + statusText.size() + kLevel1.size() + level1.size() + 4);
  *p++ = '{';
  p += WriteIdAndTime(p);
  std::memcpy(p, kStatus.data(), kStatus.size());
  p += kStatus.size();
  std::memcpy(p, statusText.data(), statusText.size());
  p += statusText.size();
  std::memcpy(p, kLevel1.data(), kLevel1.size());
  p += kLevel1.size();
  if (level2.empty() && level3.empty() && WritePlainJsonString(p, level1)) {
    p[0] = '}';
    p[1] = '\n';
    out.Commit(p + 2);
    return;
  }
  // Commit before Append, which may grow and move the buffer and leave p dangling.
  // WritePlainJsonString leaves p unchanged when it refuses, so level1 isn't written twice.
  out.Commit(p);
  std::string rest;
  AppendJsonString(rest, level1);
  if (!level2.empty()) {
    rest += ",\"level2\":";
    AppendJsonString(rest, level2);
  }
  if (!level3.empty()) {
    rest += ",\"level3\":";
    AppendJsonString(rest, level3);
  }
  rest += "}\n";
  out.Append(rest);
}

}  // namespace services::analytics

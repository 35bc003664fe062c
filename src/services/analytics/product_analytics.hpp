#pragma once
// Stand-in for the product-analytics SDK: an event log. Every event is one NDJSON line
// {"id","ts"[,"properties":{...}],"event"} in product_analytics.ndjson in the app folder, uploaded
// when configured.
#include <initializer_list>
#include <string>
#include <string_view>

#include "services/analytics/event_backend.hpp"

namespace services::analytics {

// A yes/no property of one event.
struct EventProperty {
  std::string_view name;
  bool value = false;
};

class ProductAnalytics final : public EventBackend {
 public:
  static ProductAnalytics& Instance();
  static constexpr const char* kFileName = "product_analytics.ndjson";

  ProductAnalytics() : EventBackend("ProductAnalytics", kFileName) {}

  // With logging on, each event is also an info line (written when the event is).
  void SetLogging(bool on) { _logging = on; }
  bool Logging() const { return _logging; }
  // Opens the log in the app folder; uploads when the settings name an endpoint and `apiKey` is set.
  void Initialize(const std::string& apiKey);
  bool Initialized() const { return IsOpen(); }
  void LogEvent(std::string_view name);
  // The event with its properties, in the order given (none: the plain line).
  void LogEvent(std::string_view name, std::initializer_list<EventProperty> properties);
  // Writes, syncs and closes (a normal quit); the next Initialize opens again.
  void Shutdown() { Close(); }

 protected:
  void OnWritten(std::string_view written) override;

 private:
  bool _logging = false;
};

}  // namespace services::analytics

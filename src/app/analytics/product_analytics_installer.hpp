#pragma once
// Starts the product-analytics back end with logging on and the configured key:
//   {"type": "ProductAnalyticsInstaller", "apiKey": ""}
// An empty key (the shipped one) falls back to productAnalyticsKey of the services settings.
#include <string>

#include "di/installer.hpp"

namespace runtime::services::analytics {

class ProductAnalyticsInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "ProductAnalyticsInstaller";

  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

  std::string apiKey;
};

// Registers the analytics installer by name; idempotent.
void registerAnalyticsTypes();

}  // namespace runtime::services::analytics

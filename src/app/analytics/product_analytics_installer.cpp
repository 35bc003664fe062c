/*
 * Starts product analytics with a key taken from the installer's own field or the services
 * settings, and makes the installer available by type name. It works on the shared instance and
 * binds nothing in the container.
 */
#include "app/analytics/product_analytics_installer.hpp"

#include "engine/core/field_reader.hpp"
#include "services/analytics/product_analytics.hpp"
#include "services/services_settings.hpp"

namespace runtime::services::analytics {

void ProductAnalyticsInstaller::read(const engine::FieldReader& r) { r("apiKey", apiKey); }

void ProductAnalyticsInstaller::install(di::Container&) {
  auto& sdk = ::services::analytics::ProductAnalytics::Instance();
  sdk.SetLogging(true);
  sdk.Initialize(apiKey.empty() ? ::services::ServicesSettings::Current().productAnalyticsKey : apiKey);
}

void registerAnalyticsTypes() {
  auto& installers = di::InstallerRegistry::instance();
  // A repeated call finds the name and adds nothing.
  if (!installers.has(ProductAnalyticsInstaller::TypeName))
    installers.add<ProductAnalyticsInstaller>(ProductAnalyticsInstaller::TypeName);
}

}  // namespace runtime::services::analytics

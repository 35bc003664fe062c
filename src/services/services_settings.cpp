/*
 * Builds the settings record by laying JSON files over the built-in defaults, and keeps one
 * process-wide copy. Load applies the files in order through Reader, which changes a member only
 * when its value passes the check. Current loads on first use and goes through SetCurrent, so the
 * URL opener is set on that path as well.
 */
#include "services/services_settings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace services {
namespace {

using Json = nlohmann::json;

void complain(const std::filesystem::path& file, const std::string& member, const std::string& what) {
  engine::log::error("[ServicesSettings] " + file.string() + ": member \"" + member + "\" " + what +
                     "; the earlier value stays");
}

// Typed access to one parsed file. Absent and null members leave the target as it was, so an
// override file needs only what it changes. Both references must outlive the reader.
struct Reader {
  const Json& doc;
  const std::filesystem::path& file;

  void text(const char* name, std::string& out) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return;
    if (!it->is_string()) return complain(file, name, "must be a text");
    out = it->get<std::string>();
  }
  void seconds(const char* name, double& out) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return;
    // The upper bound is a million seconds; zero is refused along with negative numbers.
    if (!it->is_number() || !(it->get<double>() > 0) || it->get<double>() > 1e6)
      return complain(file, name, "must be a positive number of seconds");
    out = it->get<double>();
  }
  void count(const char* name, std::int64_t& out) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return;
    // A number written as 100.0 is a float in JSON and is refused, even though its value is whole.
    if (!it->is_number_integer() || it->get<std::int64_t>() <= 0)
      return complain(file, name, "must be a positive whole number");
    out = it->get<std::int64_t>();
  }
};

void apply(ServicesSettings& s, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error gives a discarded value, which the next check
  // catches. An empty file ends there too.
  Json doc = Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::log::error("[ServicesSettings] " + file.string() + ": not a JSON object; ignored");
    return;
  }
  Reader r{doc, file};
  r.text("geoLocationUrl", s.geoLocationUrl);
  r.text("geoLocationPrefix", s.geoLocationPrefix);
  r.text("ipEchoUrl", s.ipEchoUrl);
  r.seconds("connectTimeoutSeconds", s.connectTimeoutSeconds);
  r.seconds("totalTimeoutSeconds", s.totalTimeoutSeconds);
  r.count("maxResponseBytes", s.maxResponseBytes);
  r.text("productAnalyticsKey", s.productAnalyticsKey);
  r.text("productAnalyticsUploadUrl", s.productAnalyticsUploadUrl);
  r.text("gameAnalyticsKey", s.gameAnalyticsKey);
  r.text("gameAnalyticsSecret", s.gameAnalyticsSecret);
  r.text("gameAnalyticsUploadUrl", s.gameAnalyticsUploadUrl);
  r.count("uploadBatchSize", s.uploadBatchSize);
  r.seconds("backoffInitialSeconds", s.backoffInitialSeconds);
  r.seconds("backoffMaxSeconds", s.backoffMaxSeconds);
  r.count("logRollBytes", s.logRollBytes);
  r.text("urlOpener", s.urlOpener);
}

// Empty means not loaded yet, which is the state Reset returns to.
std::optional<ServicesSettings>& current() {
  static std::optional<ServicesSettings> s;
  return s;
}

}  // namespace

ServicesSettings ServicesSettings::Load(const std::filesystem::path& defaults, const std::filesystem::path& overrides) {
  ServicesSettings s;
  apply(s, defaults);
  apply(s, overrides);
  return s;
}

ServicesSettings ServicesSettings::LoadDefault() {
  auto assets = engine::Engine::exists() ? engine::Engine::current().config().assets : std::filesystem::path{};
  // Without an engine, or with no folder in its configuration, the default assets folder is used.
  if (assets.empty()) assets = engine::Engine::defaultAssetsFolder();
  return Load(assets / "config" / "services.json", engine::Application::appFolder() / "services.json");
}

// The reference points into the shared copy: SetCurrent changes what it shows, and Reset ends its
// life, so don't hold it across either.
const ServicesSettings& ServicesSettings::Current() {
  if (!current()) SetCurrent(LoadDefault());
  return *current();
}

void ServicesSettings::SetCurrent(ServicesSettings settings) {
  // The opener is passed on first, because the move below empties settings.
  engine::Application::setUrlOpener(settings.urlOpener);
  current() = std::move(settings);
}

void ServicesSettings::Reset() { current().reset(); }

}  // namespace services

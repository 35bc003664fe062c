#pragma once
// Endpoints, keys, limits and back-off of the outside services, as one record. The shipped defaults
// are assets/config/services.json; services.json in the app folder overrides them member by member
// (that is where a deployer puts keys). No key ships with the game.
#include <cstdint>
#include <filesystem>
#include <string>

#include "services/http/http_client.hpp"

namespace services {

struct ServicesSettings {
  std::string geoLocationUrl;                   // empty: geolocation takes its failure path
  std::string geoLocationPrefix = "geoplugin";  // member-name prefix of that service's answer
  std::string ipEchoUrl;                        // empty: the connection check fails
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = 15.0;
  std::int64_t maxResponseBytes = 1 << 20;

  std::string productAnalyticsKey;
  std::string productAnalyticsUploadUrl;  // empty: events stay in the local log
  std::string gameAnalyticsKey;
  std::string gameAnalyticsSecret;
  std::string gameAnalyticsUploadUrl;
  std::int64_t uploadBatchSize = 100;        // events per request
  double backoffInitialSeconds = 2.0;        // first retry after a failed upload
  double backoffMaxSeconds = 300.0;          // cap of the doubling
  std::int64_t logRollBytes = 4 << 20;       // an event log past this rolls once all is sent

  std::string urlOpener = "xdg-open";  // program that receives a URL to open

  http::HttpLimits limits() const { return {connectTimeoutSeconds, totalTimeoutSeconds, maxResponseBytes}; }

  // Defaults, then each file in turn (a missing file is skipped). A member of the wrong type is an
  // error naming file and member and keeps its earlier value; a damaged file changes nothing.
  static ServicesSettings Load(const std::filesystem::path& defaults, const std::filesystem::path& overrides);
  // assets/config/services.json of the current engine, then <app folder>/services.json.
  static ServicesSettings LoadDefault();

  // The settings in force (LoadDefault on first use). Setting them also sets the URL opener.
  static const ServicesSettings& Current();
  static void SetCurrent(ServicesSettings settings);
  static void Reset();  // the next Current() loads again
};

}  // namespace services

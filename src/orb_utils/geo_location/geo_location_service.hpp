#pragma once
// The device's approximate location by IP address, cached under "GeoLoc" in the preference store for
// a number of hours. Unconfigured (no endpoint in the services settings) it takes its failure path.
#include <cstdint>
#include <functional>
#include <memory>

#include "di/inject.hpp"
#include "orb_utils/geo_location/location_vo.hpp"
#include "orb_utils/web/web_requester.hpp"
#include "persistence/preferences/date_time_service.hpp"
#include "persistence/preferences/ipreference_store.hpp"

namespace orb_utils::geo_location {

class IGeoLocationService {
 public:
  virtual ~IGeoLocationService() = default;
  // The cached location while fresh, else a new one; on failure only an error line, no callback.
  virtual void RetrieveLocation(std::function<void(LocationVo)> callback) = 0;
};

namespace impl {

class GeoLocationService final : public IGeoLocationService {
 public:
  static constexpr const char* GEO_LOCATION_KEY = "GeoLoc";
  using Interfaces = di::Interfaces<IGeoLocationService>;

  GeoLocationService(std::shared_ptr<preferences::IPreferenceStore> preferenceStore,
                     std::shared_ptr<web::IWebRequester<LocationVo>> locationWebRequester,
                     std::shared_ptr<date_time::IDateTimeService> dateTimeService, std::int64_t hoursUpdateInterval);

  void RetrieveLocation(std::function<void(LocationVo)> callback) override;

 private:
  std::int64_t NowSeconds() const;
  std::optional<LocationVo> FreshCache(std::int64_t now);
  void OnResponse(web::WebResponse<LocationVo> response, const std::function<void(LocationVo)>& callback);

  std::shared_ptr<preferences::IPreferenceStore> _preferenceStore;
  std::shared_ptr<web::IWebRequester<LocationVo>> _locationWebRequester;
  std::shared_ptr<date_time::IDateTimeService> _dateTimeService;
  std::int64_t _hoursUpdateInterval;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace impl
}  // namespace orb_utils::geo_location

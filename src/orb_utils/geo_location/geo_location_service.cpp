/*
 * Answers a location request from the preference store while the stored record is young enough,
 * and otherwise from the web. RetrieveLocation() tries FreshCache() first; on a miss it sends a
 * request whose answer goes to OnResponse(), which stamps the record, stores it and then calls
 * back. That stamp is what the next cache check measures age from, so both use the same clock,
 * NowSeconds().
 */
#include "orb_utils/geo_location/geo_location_service.hpp"

#include <chrono>
#include <limits>

#include "engine/core/log.hpp"
#include "services/services_settings.hpp"

namespace orb_utils::geo_location::impl {

GeoLocationService::GeoLocationService(std::shared_ptr<preferences::IPreferenceStore> preferenceStore,
                                       std::shared_ptr<web::IWebRequester<LocationVo>> locationWebRequester,
                                       std::shared_ptr<date_time::IDateTimeService> dateTimeService,
                                       std::int64_t hoursUpdateInterval)
    : _preferenceStore(std::move(preferenceStore)),
      _locationWebRequester(std::move(locationWebRequester)),
      _dateTimeService(std::move(dateTimeService)),
      _hoursUpdateInterval(hoursUpdateInterval) {}

std::int64_t GeoLocationService::NowSeconds() const {
  auto since = _dateTimeService->UtcNow().time.time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

// Returns nothing when the key is absent, the text can't be decoded, or the stamp is in the future
// or too old; the caller treats all of these as a plain miss.
std::optional<LocationVo> GeoLocationService::FreshCache(std::int64_t now) {
  if (!_preferenceStore->HasKey(GEO_LOCATION_KEY)) return std::nullopt;
  LocationVo cached;
  try {
    cached = json::RecordCodec<LocationVo>::Read(_preferenceStore->GetValue<std::string>(GEO_LOCATION_KEY, ""));
  } catch (const std::exception& e) {
    engine::log::warning(std::string("[GeoLocationService] Cached location is unreadable (") + e.what() +
                         "); requesting it again");
    return std::nullopt;
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Hours become seconds, capped so that the multiplication can't overflow: 24 gives 86400. Zero
  // or a negative setting gives 0, so a record then counts as fresh only within the second it was
  // stamped.
  std::int64_t interval = _hoursUpdateInterval <= 0 ? 0
                          : _hoursUpdateInterval > kMax / 3600 ? kMax
                                                               : _hoursUpdateInterval * 3600;
  // A stamp from the future (clock set back, damaged value) is expired, not fresh for ever.
  if (cached.TimestampSec > now) return std::nullopt;
  // An age equal to the interval is still fresh: with 24 hours, 86400 seconds passes and 86401
  // does not.
  if (now - cached.TimestampSec > interval) return std::nullopt;
  return cached;
}

void GeoLocationService::RetrieveLocation(std::function<void(LocationVo)> callback) {
  if (auto cached = FreshCache(NowSeconds())) {
    // On a cache hit the callback runs inside this call, before RetrieveLocation() returns.
    if (callback) callback(*cached);
    return;
  }
  const auto& settings = ::services::ServicesSettings::Current();
  LocationVo::SetServicePrefix(settings.geoLocationPrefix);
  // The request can outlive this service, and its handler captures a raw this; the token expires
  // with the service, so a late answer is dropped before this is used.
  std::weak_ptr<int> alive = _alive;
  _locationWebRequester->Get(settings.geoLocationUrl,
                             [this, alive, callback = std::move(callback)](web::WebResponse<LocationVo> r) {
                               if (alive.expired()) return;
                               OnResponse(std::move(r), callback);
                             });
}

void GeoLocationService::OnResponse(web::WebResponse<LocationVo> response,
                                    const std::function<void(LocationVo)>& callback) {
  if (!response.IsSuccess()) {
    engine::log::error("[GeoLocationService] Retrieve location: " + *response.Error);
    return;
  }
  if (!response.Value || response.Value->IsEmpty()) {
    engine::log::error("[GeoLocationService] Retrieve location: the answer holds no location");
    return;
  }
  LocationVo location = std::move(*response.Value);
  // Stamped before writing, because the stored copy must carry the retrieval time for
  // FreshCache().
  location.TimestampSec = NowSeconds();
  _preferenceStore->SetValue<std::string>(GEO_LOCATION_KEY,
                                          json::RecordCodec<LocationVo>::Write(location, json::JsonStyle::Flat));
  _preferenceStore->Save();
  if (callback) callback(location);
}

}  // namespace orb_utils::geo_location::impl

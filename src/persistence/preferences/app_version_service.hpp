#pragma once
// The installed application's version, recorded under "AppVersion" at start.
#include <functional>
#include <string>

#include "persistence/preferences/ipreference_store.hpp"
#include "persistence/preferences/version.hpp"

namespace orb_utils::app_version {

class IAppVersionService {
 public:
  virtual ~IAppVersionService() = default;
  // Raises std::invalid_argument when the version text is malformed.
  virtual Version GetVersion() = 0;
};

class AppVersionService final : public IAppVersionService {
 public:
  static constexpr const char* AppVersionKey = "AppVersion";
  using VersionText = std::function<std::string()>;

  // versionText defaults to the engine's application version.
  explicit AppVersionService(preferences::IPreferenceStore& store, VersionText versionText = {});
  // Container start: stores the version text and saves the store.
  void Initialize();
  Version GetVersion() override;

 private:
  preferences::IPreferenceStore& _prefsManager;
  VersionText _versionText;
};

}  // namespace orb_utils::app_version

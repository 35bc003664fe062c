/*
 * Writes the version text into the preference store at start, and parses it on request from the
 * text source, not from the store.
 */
#include "persistence/preferences/app_version_service.hpp"

#include "engine/core/app.hpp"

namespace orb_utils::app_version {

AppVersionService::AppVersionService(preferences::IPreferenceStore& store, VersionText versionText)
    : _prefsManager(store), _versionText(std::move(versionText)) {
  // Test the member, since the parameter has been moved from.
  if (!_versionText) _versionText = [] { return engine::Application::version(); };
}

void AppVersionService::Initialize() {
  _prefsManager.SetValue<std::string>(AppVersionKey, _versionText());
  _prefsManager.Save();
}

Version AppVersionService::GetVersion() { return Version::FromString(_versionText()); }

}  // namespace orb_utils::app_version

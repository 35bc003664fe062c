#pragma once
// The one binding of IPreferenceStore for a real run: the SQLite-backed store in the app folder.
//   {"type": "PreferenceStoreInstaller"}
#include <filesystem>
#include <optional>

#include "di/installer.hpp"

namespace orb_utils::preferences {

class PreferenceStoreInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "PreferenceStoreInstaller";
  PreferenceStoreInstaller() = default;
  // Tests name the store file; by default it is KeyValueStore::defaultFile().
  explicit PreferenceStoreInstaller(std::filesystem::path file) : _file(std::move(file)) {}
  void install(di::Container& c) override;

 private:
  std::optional<std::filesystem::path> _file;
};

}  // namespace orb_utils::preferences

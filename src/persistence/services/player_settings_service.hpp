/*
 * Hands out the stored settings through a dao and, apart from that, default settings held by a
 * data asset. The service passes loads and saves on to the dao and never fills in defaults itself,
 * so a caller that gets an empty optional has to turn to IPlayerSettingsBase for them.
 */
#pragma once
// The player's settings, read from the file at every read and written synchronously.
#include <memory>
#include <optional>

#include "di/inject.hpp"
#include "engine/core/assets.hpp"
#include "persistence/dao/idao.hpp"
#include "persistence/player_settings.hpp"

namespace runtime::services::player_settings {

class IPlayerSettingsService {
 public:
  virtual ~IPlayerSettingsService() = default;
  // None when nothing is stored.
  virtual std::optional<PlayerSettings> GetPlayerSettings() = 0;
  virtual void SaveSettings(const PlayerSettings& settings) = 0;
};

class IPlayerSettingsBase {
 public:
  virtual ~IPlayerSettingsBase() = default;
  virtual PlayerSettings DefaultSettings() const = 0;
};

namespace impl {

class PlayerSettingsService final : public IPlayerSettingsService {
 public:
  using Interfaces = di::Interfaces<IPlayerSettingsService>;
  using Inject = di::Inject<orb_utils::dao::IDao<PlayerSettings>>;

  explicit PlayerSettingsService(std::shared_ptr<orb_utils::dao::IDao<PlayerSettings>> dao) : _dao(std::move(dao)) {}

  // Asks the dao on each call instead of answering from the kept copy; an empty load also clears
  // the copy left by an earlier save.
  std::optional<PlayerSettings> GetPlayerSettings() override {
    _playerSettings = _dao->Load();
    return _playerSettings;
  }
  void SaveSettings(const PlayerSettings& settings) override {
    _playerSettings = settings;
    _dao->Save(settings);
  }

 private:
  std::shared_ptr<orb_utils::dao::IDao<PlayerSettings>> _dao;
  std::optional<PlayerSettings> _playerSettings;
};

// A data asset: {"type": "PlayerSettingsBase", "playerSettings": {"LanguageIndex": 0, ...}}.
class PlayerSettingsBase final : public engine::Asset, public IPlayerSettingsBase {
 public:
  // Returned by value, so assigning to fields of the result leaves the asset's own values as they
  // were.
  PlayerSettings DefaultSettings() const override { return playerSettings; }
  PlayerSettings playerSettings;
};

}  // namespace impl
}  // namespace runtime::services::player_settings

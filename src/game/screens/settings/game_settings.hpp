#pragma once
// The player's settings: music, sound effects and vibration switches, the assist and the keyboard
// keys of the finger, confirm and back. Each change is written to the preference store and saved at
// once, and takes effect at once; stored values are kept across starts.
#include <memory>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "engine/core/key_bindings.hpp"
#include "game/combat/level/parry_timing.hpp"
#include "orb_utils/audio/orb_audio.hpp"
#include "persistence/preferences/ipreference_store.hpp"
#include "game/screens/settings/theme_music.hpp"

namespace runtime::game::settings {

class IGameSettings : public ::game::combat::IParryAssist {
 public:
  virtual bool MusicOn() = 0;
  virtual void SetMusicOn(bool on) = 0;
  virtual bool SoundFxOn() = 0;
  virtual void SetSoundFxOn(bool on) = 0;
  virtual bool VibrationOn() = 0;
  virtual void SetVibrationOn(bool on) = 0;
  virtual void SetAssistOn(bool on) = 0;
  // False for a key that can't carry a role; binding a taken key swaps the two roles' keys.
  virtual bool Rebind(engine::KeyRole role, engine::Key key) = 0;
  virtual engine::Key KeyOf(engine::KeyRole role) = 0;
};

namespace impl {

class GameSettingsService final : public IGameSettings, public di::IInitializable {
 public:
  using Interfaces = di::Interfaces<IGameSettings, ::game::combat::IParryAssist, di::IInitializable>;
  using Inject = di::Inject<di::Opt<::orb_utils::preferences::IPreferenceStore>,
                            di::Opt<::orb_utils::orb_audio::IOrbAudioSettings>, di::Opt<::orb_utils::orb_audio::IOrbAudio>,
                            di::Opt<IThemeMusic>>;
  // Without a store the settings live for the run only; without the audio service the switches are
  // written to the store for it to read.
  GameSettingsService(std::shared_ptr<::orb_utils::preferences::IPreferenceStore> preferences,
                      std::shared_ptr<::orb_utils::orb_audio::IOrbAudioSettings> audioSettings = nullptr,
                      std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> audio = nullptr,
                      std::shared_ptr<IThemeMusic> music = nullptr);
  // Puts the stored keys into the engine's key table (a stored key that can't be bound is ignored).
  void initialize() override;

  bool MusicOn() override;
  void SetMusicOn(bool on) override;
  bool SoundFxOn() override;
  void SetSoundFxOn(bool on) override;
  bool VibrationOn() override;
  void SetVibrationOn(bool on) override;
  bool AssistOn() override;
  void SetAssistOn(bool on) override;
  bool Rebind(engine::KeyRole role, engine::Key key) override;
  engine::Key KeyOf(engine::KeyRole role) override;

 private:
  bool Read(int key, bool fallback);
  void Write(int key, bool value);
  void StoreKeys();

  std::shared_ptr<::orb_utils::preferences::IPreferenceStore> _preferences;
  std::shared_ptr<::orb_utils::orb_audio::IOrbAudioSettings> _audioSettings;
  std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> _audio;
  std::shared_ptr<IThemeMusic> _music;
};

}  // namespace impl
}  // namespace runtime::game::settings

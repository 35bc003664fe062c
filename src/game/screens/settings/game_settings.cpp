/*
 * Keeps the player's switches in a preference store and the key bindings in both that store and
 * the engine's static key table. The music and sound switches go through the audio settings
 * service when there is one, otherwise straight to the store. At start, initialize copies the
 * stored keys into the table; from then on Rebind changes the table first and writes it back.
 */
#include "game/screens/settings/game_settings.hpp"

#include "engine/core/log.hpp"
#include "persistence/preferences/in_memory_preference_store.hpp"
#include "persistence/preferences/preference_keys.hpp"

namespace runtime::game::settings::impl {

using engine::Key;
using engine::KeyBindings;
using engine::KeyRole;
using ::orb_utils::preferences::PreferenceKeys;
using ::orb_utils::preferences::Value;

namespace {
// Indexed by the numeric value of KeyRole, so the order must follow that enum; the loops that run
// to 3 rely on the same length.
constexpr PreferenceKeys KEY_OF_ROLE[] = {PreferenceKeys::KeyFinger, PreferenceKeys::KeyConfirm, PreferenceKeys::KeyBack};
}

GameSettingsService::GameSettingsService(std::shared_ptr<::orb_utils::preferences::IPreferenceStore> preferences,
                                         std::shared_ptr<::orb_utils::orb_audio::IOrbAudioSettings> audioSettings,
                                         std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> audio,
                                         std::shared_ptr<IThemeMusic> music)
    : _preferences(preferences ? std::move(preferences)
                               : std::make_shared<::orb_utils::preferences::InMemoryPreferenceStore>()),
      _audioSettings(std::move(audioSettings)),
      _audio(std::move(audio)),
      _music(std::move(music)) {}

bool GameSettingsService::Read(int key, bool fallback) {
  try {
    return _preferences->GetValue<bool>(Value(static_cast<PreferenceKeys>(key)), fallback);
  } catch (const std::exception&) {
    return fallback;  // a value of another type under the key: the default
  }
}

void GameSettingsService::Write(int key, bool value) {
  _preferences->SetValue<bool>(Value(static_cast<PreferenceKeys>(key)), value);
  _preferences->Save();
}

void GameSettingsService::initialize() {
  // Starting from the defaults means a role with no stored key, or an unusable one, still has a
  // key. Binding a taken key swaps, but while the stored keys differ from each other a swap only
  // touches roles not loaded yet.
  KeyBindings::reset();
  for (int role = 0; role < 3; ++role) {
    const auto key = Value(KEY_OF_ROLE[role]);
    if (!_preferences->HasKey(key)) continue;
    std::optional<Key> stored;
    try {
      stored = KeyBindings::fromStored(_preferences->GetValue<std::int32_t>(key));
    } catch (const std::exception&) {
    }
    // A stored value of the wrong type leaves this empty, so it ends in the same warning as a key
    // that bind refuses.
    if (!stored || !KeyBindings::bind(static_cast<KeyRole>(role), *stored))
      engine::log::warning("[GameSettingsService] The stored key of " + std::string(key) + " can't be bound; kept the default");
  }
}

bool GameSettingsService::MusicOn() {
  return _audioSettings ? _audioSettings->MusicEnabled() : Read(static_cast<int>(PreferenceKeys::MusicOn), true);
}

void GameSettingsService::SetMusicOn(bool on) {
  // Read before the write below; afterwards the old state is gone and the change from off to on
  // could not be told.
  const bool wasOn = MusicOn();
  if (_audioSettings) _audioSettings->SetMusicEnabled(on);
  else _preferences->SetValue<bool>(Value(PreferenceKeys::MusicOn), on);
  _preferences->Save();
  // At once: the track playing stops, and the theme starts again when music is switched back on.
  if (!on && _audio) _audio->StopMusic();
  // Only a real change from off to on starts the theme, so setting on twice doesn't call Play
  // again.
  if (on && !wasOn && _music) _music->Play();
}

bool GameSettingsService::SoundFxOn() {
  return _audioSettings ? _audioSettings->SoundFxEnabled() : Read(static_cast<int>(PreferenceKeys::SoundFxOn), true);
}

void GameSettingsService::SetSoundFxOn(bool on) {
  if (_audioSettings) _audioSettings->SetSoundFxEnabled(on);
  else _preferences->SetValue<bool>(Value(PreferenceKeys::SoundFxOn), on);
  _preferences->Save();
}

bool GameSettingsService::VibrationOn() { return Read(static_cast<int>(PreferenceKeys::VibrationOn), true); }
void GameSettingsService::SetVibrationOn(bool on) { Write(static_cast<int>(PreferenceKeys::VibrationOn), on); }
// Assist is off until chosen, unlike the other switches, which fall back to on.
bool GameSettingsService::AssistOn() { return Read(static_cast<int>(PreferenceKeys::Assist), false); }
void GameSettingsService::SetAssistOn(bool on) { Write(static_cast<int>(PreferenceKeys::Assist), on); }

Key GameSettingsService::KeyOf(KeyRole role) { return KeyBindings::keyOf(role); }

bool GameSettingsService::Rebind(KeyRole role, Key key) {
  // A refused key returns before StoreKeys, so the store keeps what it had.
  if (!KeyBindings::bind(role, key)) return false;
  StoreKeys();
  return true;
}

// Writes all three roles, not just the one rebound, because a swap changes two: giving confirm the
// finger's key also moves confirm's old key to the finger.
void GameSettingsService::StoreKeys() {
  for (int role = 0; role < 3; ++role)
    _preferences->SetValue<std::int32_t>(Value(KEY_OF_ROLE[role]),
                                         static_cast<std::int32_t>(KeyBindings::keyOf(static_cast<KeyRole>(role))));
  _preferences->Save();
}

}  // namespace runtime::game::settings::impl

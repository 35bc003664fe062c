/*
 * Plays sounds through two engine sources, gated by two stored switches. Effect and UI names share
 * one path that checks the effect switch, finds the clip in a cache or loads it, and fires a
 * one-shot. Each switch is read from the store at first use and kept in memory afterwards. A call
 * that finds its source missing plays nothing and raises no error for that.
 */
#include "orb_utils/audio/orb_audio.hpp"

#include <stdexcept>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/resources.hpp"
#include "persistence/preferences/preference_keys.hpp"

namespace plugins::orb_utils::runtime::orb_audio {

using ::orb_utils::preferences::PreferenceKeys;
using ::orb_utils::preferences::Value;

OrbAudio::OrbAudio(std::shared_ptr<::orb_utils::preferences::IPreferenceStore> preferenceStore,
                   std::shared_ptr<IOrbAudioSources> orbAudioSources)
    : _preferenceStore(std::move(preferenceStore)), _orbAudioSources(std::move(orbAudioSources)) {}

void OrbAudio::initialize() {
  if (auto* fx = _orbAudioSources->UiAndFxAudioSource()) fx->setIgnoreListenerPause(true);
}

void OrbAudio::PlayMusic(std::shared_ptr<engine::audio::AudioClip> clip) {
  if (!MusicEnabled()) return;
  auto* music = _orbAudioSources->MusicAudioSource();
  if (!music) return;
  music->setClip(std::move(clip));
  music->play();
}

void OrbAudio::StopMusic() {
  if (auto* music = _orbAudioSources->MusicAudioSource()) music->stop();
}

// Pauses the whole listener rather than the music source, so initialize() must have run first or
// effect and UI sounds would pause too.
void OrbAudio::PauseMusic() { engine::audio::AudioListener::setPause(true); }
void OrbAudio::UnpauseMusic() { engine::audio::AudioListener::setPause(false); }

void OrbAudio::PlayFx(const std::string& name) { PlayOneShot(FX_PATH, name); }
void OrbAudio::PlayUi(const std::string& name) { PlayOneShot(UI_PATH, name); }

void OrbAudio::PlayOneShot(const std::string& path, const std::string& name) {
  if (!SoundFxEnabled()) return;
  // The clip is resolved before the source is looked up, so a wrong name raises even when there is
  // no source.
  auto clip = GetAudioClipByPathAndName(path, name);
  if (auto* fx = _orbAudioSources->UiAndFxAudioSource()) fx->playOneShot(std::move(clip));
}

std::shared_ptr<engine::audio::AudioClip> OrbAudio::GetAudioClipByPathAndName(const std::string& path,
                                                                             const std::string& name) {
  std::string fullPath = path + "/" + name;
  if (auto it = _fullPathToClipMap.find(fullPath); it != _fullPathToClipMap.end()) return it->second;
  auto clip = engine::audio::Resources::load<engine::audio::AudioClip>(fullPath);
  // Raised before the map is touched, so a miss is not cached and the next call tries the load
  // again.
  if (!clip) throw std::runtime_error("[OrbAudio] Ui clip with name " + name + " in path " + path + " does not exist");
  _fullPathToClipMap.emplace(fullPath, clip);
  return clip;
}

void OrbAudio::SetMusicVolume(float value) {
  if (auto* music = _orbAudioSources->MusicAudioSource()) music->setVolume(value);
}

void OrbAudio::SetFxAndUiVolume(float value) {
  if (auto* fx = _orbAudioSources->UiAndFxAudioSource()) fx->setVolume(value);
}

bool OrbAudio::MusicEnabled() {
  // Empty until the first read; after that, a value written to the store by other code is not seen
  // here.
  if (!_musicEnabled) _musicEnabled = _preferenceStore->GetValue<bool>(Value(PreferenceKeys::MusicOn), true);
  return *_musicEnabled;
}

void OrbAudio::SetMusicEnabled(bool value) {
  _preferenceStore->SetValue<bool>(Value(PreferenceKeys::MusicOn), value);
  _musicEnabled = value;
}

bool OrbAudio::SoundFxEnabled() {
  if (!_soundFxEnabled) _soundFxEnabled = _preferenceStore->GetValue<bool>(Value(PreferenceKeys::SoundFxOn), true);
  return *_soundFxEnabled;
}

void OrbAudio::SetSoundFxEnabled(bool value) {
  // Store and cached copy change together, because SoundFxEnabled() stops reading the store once
  // it holds a value.
  _preferenceStore->SetValue<bool>(Value(PreferenceKeys::SoundFxOn), value);
  _soundFxEnabled = value;
}

}  // namespace plugins::orb_utils::runtime::orb_audio

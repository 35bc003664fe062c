#pragma once
// The audio service: music on one source, effect and UI one-shots on the other (which ignores the
// listener pause), clips from "Sound/Fx" and "Sound/Ui" cached for the run, and the music and
// effect switches in the preference store ("musicon", "soundfxon"; missing reads as on).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "engine/audio/audio_clip.hpp"
#include "orb_utils/audio/orb_audio_sources.hpp"
#include "persistence/preferences/ipreference_store.hpp"
#include "reactive/disposable.hpp"

namespace orb_utils::orb_audio {

class IOrbAudio {
 public:
  virtual ~IOrbAudio() = default;
  virtual void PlayMusic(std::shared_ptr<engine::audio::AudioClip> clip) = 0;
  virtual void StopMusic() = 0;
  virtual void PauseMusic() = 0;    // the listener pause; the effect/UI source plays on
  virtual void UnpauseMusic() = 0;
  // Nothing, and nothing loaded, while effects are off. A missing clip raises.
  virtual void PlayFx(const std::string& name) = 0;
  virtual void PlayUi(const std::string& name) = 0;
  virtual void SetMusicVolume(float value) = 0;
  virtual void SetFxAndUiVolume(float value) = 0;
};

class IOrbAudioSettings {
 public:
  virtual ~IOrbAudioSettings() = default;
  virtual bool MusicEnabled() = 0;
  virtual void SetMusicEnabled(bool value) = 0;  // neither stops nor starts music
  virtual bool SoundFxEnabled() = 0;
  virtual void SetSoundFxEnabled(bool value) = 0;
};

}  // namespace orb_utils::orb_audio

namespace plugins::orb_utils::runtime::orb_audio {

using ::orb_utils::orb_audio::IOrbAudio;
using ::orb_utils::orb_audio::IOrbAudioSettings;
using ::orb_utils::orb_audio::IOrbAudioSources;

class OrbAudio final : public IOrbAudio, public IOrbAudioSettings, public di::IInitializable, public di::IDisposable {
 public:
  static constexpr const char* FX_PATH = "Sound/Fx";
  static constexpr const char* UI_PATH = "Sound/Ui";
  using Interfaces = di::Interfaces<IOrbAudio, IOrbAudioSettings, di::IInitializable, di::IDisposable>;
  using Inject = di::Inject<::orb_utils::preferences::IPreferenceStore, IOrbAudioSources>;

  OrbAudio(std::shared_ptr<::orb_utils::preferences::IPreferenceStore> preferenceStore,
           std::shared_ptr<IOrbAudioSources> orbAudioSources);

  void initialize() override;
  void dispose() override { _disposables.dispose(); }

  void PlayMusic(std::shared_ptr<engine::audio::AudioClip> clip) override;
  void StopMusic() override;
  void PauseMusic() override;
  void UnpauseMusic() override;
  void PlayFx(const std::string& name) override;
  void PlayUi(const std::string& name) override;
  void SetMusicVolume(float value) override;
  void SetFxAndUiVolume(float value) override;

  bool MusicEnabled() override;
  void SetMusicEnabled(bool value) override;
  bool SoundFxEnabled() override;
  void SetSoundFxEnabled(bool value) override;

  size_t CachedClipCount() const { return _fullPathToClipMap.size(); }

 private:
  std::shared_ptr<engine::audio::AudioClip> GetAudioClipByPathAndName(const std::string& path, const std::string& name);
  void PlayOneShot(const std::string& path, const std::string& name);

  std::shared_ptr<::orb_utils::preferences::IPreferenceStore> _preferenceStore;
  std::shared_ptr<IOrbAudioSources> _orbAudioSources;
  rx::CompositeDisposable _disposables;
  std::map<std::string, std::shared_ptr<engine::audio::AudioClip>> _fullPathToClipMap;
  std::optional<bool> _musicEnabled;
  std::optional<bool> _soundFxEnabled;
};

}  // namespace plugins::orb_utils::runtime::orb_audio

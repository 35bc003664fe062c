#pragma once
// Switches music and then sound effects on at every start of the project context.
#include <memory>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "orb_utils/audio/orb_audio.hpp"

namespace orb_utils::orb_audio {

class OrbAudioInitializer final : public di::IInitializable {
 public:
  using Interfaces = di::Interfaces<di::IInitializable>;
  using Inject = di::Inject<IOrbAudioSettings>;
  explicit OrbAudioInitializer(std::shared_ptr<IOrbAudioSettings> settings) : _settings(std::move(settings)) {}
  // The switches keep what the player chose last time (on when nothing is stored yet); the settings
  // window changes them at once.
  void initialize() override {
    _settings->SetMusicEnabled(_settings->MusicEnabled());
    _settings->SetSoundFxEnabled(_settings->SoundFxEnabled());
  }

 private:
  std::shared_ptr<IOrbAudioSettings> _settings;
};

}  // namespace orb_utils::orb_audio

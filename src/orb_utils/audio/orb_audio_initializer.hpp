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
  void initialize() override {
    _settings->SetMusicEnabled(true);
    _settings->SetSoundFxEnabled(true);
  }

 private:
  std::shared_ptr<IOrbAudioSettings> _settings;
};

}  // namespace orb_utils::orb_audio

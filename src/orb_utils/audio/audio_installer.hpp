#pragma once
// Project-context bindings of the audio service:
//   {"type": "AudioInstaller", "orbAudioSourcesPrefab": "templates/OrbAudioSources"}
// The sources template is instantiated once; the instance is seen only by OrbAudio.
#include <memory>
#include <string>

#include "di/installer.hpp"

namespace orb_utils::orb_audio {

class AudioInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "AudioInstaller";
  void read(const engine::FieldReader& r) override;
  void install(di::Container& c) override;

  std::string orbAudioSourcesPrefab = "templates/OrbAudioSources";
};

// Registers AudioInstaller by name and the OrbAudioSources component; idempotent.
void registerAudioInstaller();

}  // namespace orb_utils::orb_audio

#pragma once
// The audio catalogue: names to clips, an asset made in the editor (assets/data/AudioBase.json):
//   {"type": "AudioBase", "clips": [{"name": "Click", "sound": "Sound/Ui/Click"}, ...]}
// where "sound" is a resources path without extension.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"

namespace database::audio {

class IAudioBase {
 public:
  virtual ~IAudioBase() = default;
  // The clip of the first record named exactly `key`; raises for an unknown name.
  virtual std::shared_ptr<engine::audio::AudioClip> Get(std::string_view key) const = 0;
};

class AudioBase : public engine::Asset, public IAudioBase {
 public:
  static constexpr const char* TypeName = "AudioBase";

  struct Clip {
    std::string Name;
    std::shared_ptr<engine::audio::AudioClip> Sound;
  };

  std::shared_ptr<engine::audio::AudioClip> Get(std::string_view key) const override;

  std::vector<Clip> clips;
};

// Registers the "AudioBase" asset type; idempotent.
void registerAudioBaseType();

}  // namespace database::audio

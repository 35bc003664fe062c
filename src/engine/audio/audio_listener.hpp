#pragma once
// The ear of the scene, and the global listener pause and volume. It can be added at run time.
#include "engine/core/object.hpp"

namespace engine::audio {

class AudioListener : public Component {
 public:
  // Pauses every source that does not ignore the listener pause; their clocks hold too.
  static void setPause(bool paused);
  static bool paused();
  // Master volume (0..1).
  static void setVolume(float volume);
  static float volume();
  // Enabled listeners in the running scenes.
  static int count();

  AudioListener() = default;
  AudioListener(const AudioListener& other) : Component(other) {}
  ~AudioListener() override;

  void onEnable() override;
  void onDisable() override;

 private:
  bool counted_ = false;
};

}  // namespace engine::audio

/*
 * Keeps the global listener pause and the number of enabled listeners, and passes the master
 * volume on to the device. Sources ask paused() whenever they work out whether they are held.
 */
#include "engine/audio/audio_listener.hpp"

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"

namespace engine::audio {
namespace {

struct ListenerState {
  bool paused = false;
  int count = 0;
};

ListenerState& state() {
  static ListenerState s;
  return s;
}

}  // namespace

void AudioListener::setPause(bool paused) {
  if (state().paused == paused) return;
  // Set before the loop, because refresh() reads the new value through held().
  state().paused = paused;
  for (auto* source : AudioSource::all()) source->refresh();
}

bool AudioListener::paused() { return state().paused; }

void AudioListener::setVolume(float volume) { AudioDevice::setMasterVolume(volume); }

float AudioListener::volume() { return AudioDevice::masterVolume(); }

int AudioListener::count() { return state().count; }

AudioListener::~AudioListener() {
  // Covers a listener destroyed while still enabled; counted_ keeps it from being subtracted
  // twice.
  if (counted_) --state().count;
}

void AudioListener::onEnable() {
  if (!counted_) ++state().count;
  counted_ = true;
}

void AudioListener::onDisable() {
  if (counted_) --state().count;
  counted_ = false;
}

}  // namespace engine::audio

#pragma once
// The sound device: SDL audio with SDL_mixer channels, or none at all (headless).
// Sources keep their own clock either way; the device only mirrors what they do, so a run
// behaves the same with or without sound.
#include <cstdint>
#include <string>

namespace engine::audio {

class AudioClip;

// A volume in 0..1; NaN counts as silence (std::clamp would pass it through to an integer conversion).
float clampVolume(float volume);
// A volume scale of at least 0; NaN counts as 0.
float clampScale(float scale);

// A sound on a mixer channel. It goes stale once the mixer hands the channel to another sound.
struct Voice {
  int channel = -1;
  uint64_t token = 0;
};

class AudioDevice {
 public:
  // Opens the default output; with no usable device, SDL's dummy driver (silent, paced in real
  // time). Initialises SDL's audio subsystem only. False when even the dummy driver fails: the
  // engine then stays headless.
  static bool open();
  static void close();
  static bool active();
  static std::string driver();  // "" when headless
  static int frequency();
  static int channels();
  static uint16_t format();  // SDL_AudioFormat
  // Changes on every open, so clips know when to rebuild their converted buffers.
  static uint64_t generation();

  // Master output volume (0..1) of the mixer; kept while headless and applied on open.
  static void setMasterVolume(float volume);
  static float masterVolume();

  // A null voice when headless or every channel is busy.
  static Voice play(AudioClip& clip, bool loop, float volume, bool paused);
  static void stop(Voice& voice);
  static void setPaused(const Voice& voice, bool paused);
  static void setVolume(const Voice& voice, float volume);
  // True while the voice still holds its channel and the channel is sounding.
  static bool sounding(const Voice& voice);
  // Halts every channel playing this mixer chunk (the clip owning it is going away).
  static void haltChunk(const void* chunk);
};

}  // namespace engine::audio

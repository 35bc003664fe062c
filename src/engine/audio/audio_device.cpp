#include "engine/audio/audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {
namespace {

constexpr int kChannels = 32;

struct DeviceState {
  bool open = false;
  std::string driver;
  int frequency = 0;
  int channels = 0;
  uint16_t format = 0;
  uint64_t generation = 0;
  uint64_t nextToken = 1;
  float master = 1.f;
  std::vector<uint64_t> owners;  // token of the voice holding each channel
};

DeviceState& state() {
  static DeviceState s;
  return s;
}

int toMixVolume(float v) { return static_cast<int>(clampVolume(v) * MIX_MAX_VOLUME + 0.5f); }

bool openMixer() {
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
  return true;
}

bool startDriver(const char* driver) {
  // Over the environment's choice for this start only; the next open asks the system again.
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (rc != 0) return false;
  // A driver with no output devices fails on open and makes the sound library complain on
  // standard error, so skip straight to the fallback.
  if (!driver && SDL_GetNumAudioDevices(0) == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if (openMixer()) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

bool owned(const Voice& v) {
  auto& s = state();
  return s.open && v.channel >= 0 && v.channel < static_cast<int>(s.owners.size()) &&
         s.owners[v.channel] == v.token;
}

// The sound library stores the moment of a pause (SDL ticks) as the channel's pause flag, so a pause
// made while the tick count reads 0 (SDL's first millisecond, as in a quick start) is silently lost
// and the voice keeps sounding. Wait that millisecond out first.
void pauseChannel(int channel) {
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  Mix_Pause(channel);
}

}  // namespace

float clampVolume(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
float clampScale(float s) { return std::isnan(s) ? 0.f : std::max(s, 0.f); }

bool AudioDevice::open() {
  auto& s = state();
  if (s.open) return true;
  bool ok = startDriver(nullptr);
  if (!ok) {
    std::string why = SDL_GetError();
    ok = startDriver("dummy");
    if (ok) log::info("[AudioDevice] No sound device (" + why + "); sound is silent");
  }
  if (!ok) {
    log::warning(std::string("[AudioDevice] Can't open audio, running without sound: ") + SDL_GetError());
    return false;
  }
  int freq = 0, chans = 0;
  Uint16 fmt = 0;
  Mix_QuerySpec(&freq, &fmt, &chans);
  s.open = true;
  s.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  s.frequency = freq;
  s.channels = chans;
  s.format = fmt;
  ++s.generation;
  Mix_AllocateChannels(kChannels);
  s.owners.assign(kChannels, 0);
  Mix_MasterVolume(toMixVolume(s.master));
  return true;
}

void AudioDevice::close() {
  auto& s = state();
  if (!s.open) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.open = false;
  s.driver.clear();
  s.owners.clear();
  ++s.generation;
}

bool AudioDevice::active() { return state().open; }
std::string AudioDevice::driver() { return state().driver; }
int AudioDevice::frequency() { return state().frequency; }
int AudioDevice::channels() { return state().channels; }
uint16_t AudioDevice::format() { return state().format; }
uint64_t AudioDevice::generation() { return state().generation; }

void AudioDevice::setMasterVolume(float volume) {
  auto& s = state();
  s.master = clampVolume(volume);
  if (s.open) Mix_MasterVolume(toMixVolume(s.master));
}

float AudioDevice::masterVolume() { return state().master; }

Voice AudioDevice::play(AudioClip& clip, bool loop, float volume, bool paused) {
  auto& s = state();
  if (!s.open) return {};
  auto* chunk = static_cast<Mix_Chunk*>(clip.deviceChunk());
  if (!chunk) return {};
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= static_cast<int>(s.owners.size())) return {};
  Mix_Volume(channel, toMixVolume(volume));
  if (paused) pauseChannel(channel);
  Voice v{channel, s.nextToken++};
  s.owners[channel] = v.token;
  return v;
}

void AudioDevice::stop(Voice& voice) {
  if (owned(voice)) {
    Mix_HaltChannel(voice.channel);
    state().owners[voice.channel] = 0;
  }
  voice = {};
}

void AudioDevice::setPaused(const Voice& voice, bool paused) {
  if (!owned(voice)) return;
  if (paused)
    pauseChannel(voice.channel);
  else
    Mix_Resume(voice.channel);
}

void AudioDevice::setVolume(const Voice& voice, float volume) {
  if (owned(voice)) Mix_Volume(voice.channel, toMixVolume(volume));
}

bool AudioDevice::sounding(const Voice& voice) { return owned(voice) && Mix_Playing(voice.channel) != 0; }

void AudioDevice::haltChunk(const void* chunk) {
  auto& s = state();
  if (!s.open || !chunk) return;
  for (int c = 0; c < static_cast<int>(s.owners.size()); ++c)
    if (Mix_GetChunk(c) == chunk) {
      Mix_HaltChannel(c);
      s.owners[c] = 0;
    }
}

}  // namespace engine::audio

/*
 * Plays one main clip and any number of one-shots per source, timed by the source's own clock.
 * play() and playOneShot() start mixer voices, and advance() moves the times on each frame and
 * decides when a sound ends, whatever the device reports. Pausing goes through held(), which joins
 * the source's own pause with the listener's, and applyDevice() passes changes on to the voices.
 * Every source is in a shared registry from construction to destruction, so a listener pause can
 * reach them all.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_types.hpp"

namespace engine::audio {
namespace {

std::vector<AudioSource*>& registry() {
  static auto* sources = new std::vector<AudioSource*>();  // never destroyed: sources may go at exit after it
  return *sources;
}

}  // namespace

AudioSource::AudioSource() { registry().push_back(this); }

// Playback state and voices keep their defaults, so two sources never share a voice. The copy
// needs its own registry entry.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), volume_(other.volume_), loop_(other.loop_),
      playOnAwake_(other.playOnAwake_), ignoreListenerPause_(other.ignoreListenerPause_) {
  registry().push_back(this);
}

AudioSource::~AudioSource() {
  AudioDevice::stop(voice_);
  for (auto& shot : oneShots_) AudioDevice::stop(shot.voice);
  std::erase(registry(), this);
}

const std::vector<AudioSource*>& AudioSource::all() { return registry(); }

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Only the main clip is stopped; one-shots hold their own clips and play on.
  if (playing_) {
    playing_ = false;
    time_ = 0;
    AudioDevice::stop(voice_);
  }
  clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
  volume_ = clampVolume(volume);
  AudioDevice::setVolume(voice_, volume_);
  // The product is clamped, not the scale: volume 0.5 with scale 3 gives 1.5 and plays at 1, but
  // at volume 0.2 it plays at 0.6.
  for (auto& shot : oneShots_) AudioDevice::setVolume(shot.voice, clampVolume(volume_ * shot.scale));
}

void AudioSource::setIgnoreListenerPause(bool ignore) {
  ignoreListenerPause_ = ignore;
  refresh();
}

bool AudioSource::held() const { return paused_ || (AudioListener::paused() && !ignoreListenerPause_); }

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::startVoice() {
  AudioDevice::stop(voice_);
  // Remembers the state the voice starts in, so applyDevice() can tell when it changes.
  voiceHeld_ = held();
  if (clip_) voice_ = AudioDevice::play(*clip_, loop_, volume_, voiceHeld_);
}

void AudioSource::play() {
  detail::attachToEngine();
  if (!clip_) return;
  playing_ = true;
  paused_ = false;
  time_ = 0;
  startVoice();
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  AudioDevice::stop(voice_);
  for (auto& shot : oneShots_) AudioDevice::stop(shot.voice);
  oneShots_.clear();
}

void AudioSource::pause() {
  paused_ = true;
  applyDevice();
}

void AudioSource::unpause() {
  paused_ = false;
  applyDevice();
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  detail::attachToEngine();
  if (!clip) return;
  OneShot shot;
  shot.scale = clampScale(volumeScale);
  shot.voice = AudioDevice::play(*clip, false, clampVolume(volume_ * shot.scale), held());
  // Moved only after play() has used it. The shot then keeps the clip alive until it ends, even if
  // the caller lets go of it.
  shot.clip = std::move(clip);
  oneShots_.push_back(std::move(shot));
}

void AudioSource::applyDevice() {
  bool hold = held();
  // Runs every frame through advance(), so the mixer is called only on a change.
  if (hold != voiceHeld_) {
    voiceHeld_ = hold;
    AudioDevice::setPaused(voice_, hold);
    for (auto& shot : oneShots_) AudioDevice::setPaused(shot.voice, hold);
  }
}

void AudioSource::refresh() { applyDevice(); }

void AudioSource::advance(double seconds) {
  applyDevice();
  if (held() || seconds <= 0) return;
  if (playing_ && clip_) {
    double length = clip_->length();
    time_ += seconds;
    if (time_ >= length) {
      if (loop_ && length > 0) {
        // Keeps the overshoot so the loop stays in time: 1.9 s plus a 0.3 s frame in a 2 s clip
        // gives 0.2 s. The length check above keeps an empty clip out of fmod.
        time_ = std::fmod(time_, length);
        // The loop went on here even if the device finished (the clip was set to loop mid-play).
        if (AudioDevice::active() && !AudioDevice::sounding(voice_)) startVoice();
      } else {
        playing_ = false;
        time_ = 0;
        // Also ends a voice the device would repeat forever, as when looping was turned off
        // mid-play.
        AudioDevice::stop(voice_);
      }
    }
  }
  for (auto& shot : oneShots_) shot.time += seconds;
  std::erase_if(oneShots_, [](OneShot& shot) {
    if (shot.time < shot.clip->length()) return false;
    // Frees the channel if the device is still behind the clock; a stale voice is ignored.
    AudioDevice::stop(shot.voice);
    return true;
  });
}

void AudioSource::awake() { detail::attachToEngine(); }

void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine::audio

#pragma once
// The two engine audio sources of the audio service, made from a template: music, and the effect/UI
// source. The object survives scene changes.
#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"

namespace orb_utils::orb_audio {

class IOrbAudioSources {
 public:
  virtual ~IOrbAudioSources() = default;
  virtual engine::audio::AudioSource* MusicAudioSource() = 0;
  virtual engine::audio::AudioSource* UiAndFxAudioSource() = 0;
};

class OrbAudioSources : public engine::Component, public IOrbAudioSources {
 public:
  engine::audio::AudioSource* musicAudioSource = nullptr;
  engine::audio::AudioSource* uiAndFxAudioSource = nullptr;

  engine::audio::AudioSource* MusicAudioSource() override { return musicAudioSource; }
  engine::audio::AudioSource* UiAndFxAudioSource() override { return uiAndFxAudioSource; }

  void awake() override;
  void onCloned(const engine::CloneMap& map) override;
};

// Registers the "OrbAudioSources" component type; idempotent.
void registerAudioServiceTypes();

}  // namespace orb_utils::orb_audio

#pragma once
// A sound emitter on an object: one clip (optionally looping) plus overlapping one-shots.
// It keeps its own clock from unscaled frame time, so playing, time and the end of a clip behave
// the same with a sound device, with the dummy driver and headless.
#include <memory>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/core/object.hpp"

namespace engine::audio {

class AudioClip;

class AudioSource : public Component {
 public:
  AudioSource();
  AudioSource(const AudioSource& other);  // settings only; the copy is silent
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Changing the clip stops what the source plays.
  void setClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }
  // When set, the global listener pause does not pause this source.
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void setIgnoreListenerPause(bool ignore);

  // Starts the clip from the beginning (nothing without a clip).
  void play();
  // Stops the clip and the one-shots; time goes back to 0.
  void stop();
  // Holds the clip and the one-shots where they are until unpause().
  void pause();
  void unpause();
  // Plays `clip` once over whatever the source plays, at volume() * volumeScale.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);

  // The clip or a one-shot is sounding (or held only by the listener pause).
  bool isPlaying() const;
  bool clipPlaying() const { return playing_; }
  bool paused() const { return paused_; }
  double time() const { return time_; }  // seconds into the clip
  size_t oneShotCount() const { return oneShots_.size(); }
  // The clip of each one-shot still sounding, oldest first.
  std::vector<const AudioClip*> oneShotClips() const {
    std::vector<const AudioClip*> clips;
    for (const OneShot& shot : oneShots_) clips.push_back(shot.clip.get());
    return clips;
  }
  // Paused by its own pause() or by the listener pause it does not ignore.
  bool held() const;

  // Advances the clock; the audio frame hook calls this with unscaled time.
  void advance(double seconds);
  // Re-applies pause state to the device (after the listener pause changed).
  void refresh();

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  static const std::vector<AudioSource*>& all();

 private:
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float scale = 1.f;
    double time = 0;
    Voice voice;
  };
  void startVoice();
  void applyDevice();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.f;
  bool loop_ = false;
  bool playOnAwake_ = true;
  bool ignoreListenerPause_ = false;

  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0;
  Voice voice_;
  bool voiceHeld_ = false;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine::audio

#pragma once
// Tells each fight cue by sound through the audio service while sound effects are on; while they are
// off (or a clip can't play) a caption stands in: a small white shape on the fighter for
// CAPTION_SECONDS, one shape per cue, so the moment reads without sound and without colour.
// Captions are meshes and tweens only: no particles, so they draw nothing from the game's random.
#include <memory>

#include "di/inject.hpp"
#include "game/combat/cues/fight_cues.hpp"
#include "orb_utils/audio/orb_audio.hpp"

namespace game::combat::cues {

class FightSoundCues final : public IFightCues {
 public:
  struct Look {
    const char* sound;    // under "Sound/Fx"
    const char* caption;  // template; its root's local pose is its place on the fighter
    const char* name;     // the caption object's name under the fighter
  };
  static constexpr float CAPTION_SECONDS = 0.5f;
  static const Look& LookOf(EFightCue cue);

  using Interfaces = di::Interfaces<IFightCues>;
  using Inject = di::Inject<di::Opt<::orb_utils::orb_audio::IOrbAudio>, di::Opt<::orb_utils::orb_audio::IOrbAudioSettings>>;
  // Without the audio service every cue is a caption.
  FightSoundCues(std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> audio,
                 std::shared_ptr<::orb_utils::orb_audio::IOrbAudioSettings> settings)
      : _audio(std::move(audio)), _settings(std::move(settings)) {}

  void OnFightCue(EFightCue cue, engine::Transform* fighter) override;

 private:
  bool Played(const Look& look);
  void ShowCaption(const Look& look, engine::Transform& fighter);

  std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> _audio;
  std::shared_ptr<::orb_utils::orb_audio::IOrbAudioSettings> _settings;
};

}  // namespace game::combat::cues

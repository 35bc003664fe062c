/*
 * Answers a fight cue with a clip or, when none was played, with a caption popped up on the
 * fighter. OnFightCue picks the cue's row from one table, Played tries the sound and reports
 * whether the call went through, and ShowCaption follows only on a false answer and a non-null
 * fighter. Standard exceptions from either path are logged and go no further.
 */
#include "game/combat/cues/fight_sound_cues.hpp"

#include <exception>
#include <string>

#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "tween/transform_tweens.hpp"

namespace game::combat::cues {

namespace {
// Indexed by the EFightCue value, so the rows must keep the enum's order: Parry is 0 and takes
// "ShieldBlock", CounterLanded is 3 and takes "CounterStrike".
constexpr FightSoundCues::Look LOOKS[] = {
    {"ShieldBlock", "templates/fx/captions/ParryCaption", "ParryCaption"},
    {"PerfectParry", "templates/fx/captions/PerfectParryCaption", "PerfectParryCaption"},
    {"HitTaken", "templates/fx/captions/HitCaption", "HitCaption"},
    {"CounterStrike", "templates/fx/captions/CounterCaption", "CounterCaption"},
};
constexpr float POP = 0.3f;  // the punch a caption comes in with, as a share of its size
}  // namespace

const FightSoundCues::Look& FightSoundCues::LookOf(EFightCue cue) { return LOOKS[static_cast<size_t>(cue)]; }

void FightSoundCues::OnFightCue(EFightCue cue, engine::Transform* fighter) {
  const auto index = static_cast<size_t>(cue);
  // A value past the table, such as a cue added to the enum without a row, is ignored.
  if (index >= std::size(LOOKS)) return;
  const Look& look = LOOKS[index];
  if (Played(look)) return;
  if (fighter) ShowCaption(look, *fighter);
}

bool FightSoundCues::Played(const Look& look) {
  // Missing settings count as sound off, so the caption is used even when there is an audio
  // service.
  if (!_audio || !_settings || !_settings->SoundFxEnabled()) return false;
  try {
    _audio->PlayFx(look.sound);
    return true;
  } catch (const std::exception& e) {
    // A clip that can't play still leaves the player a cue.
    engine::log::error(std::string("[FightSoundCues] ") + e.what());
    return false;
  }
}

void FightSoundCues::ShowCaption(const Look& look, engine::Transform& fighter) {
  // One of a kind per fighter: the same cue again renews it.
  if (engine::Transform* old = fighter.find(look.name)) old->object().destroy();
  engine::Object* caption = nullptr;
  try {
    caption = engine::instantiate(look.caption, &fighter);
  } catch (const std::exception& e) {
    engine::log::error(std::string("[FightSoundCues] ") + e.what());
    return;
  }
  caption->setName(look.name);
  engine::Transform& t = caption->transform();
  // The punch takes 0.5 * 0.6 = 0.3 s, which leaves the caption at rest for its last 0.2 s.
  tween::punchScale(t, t.localScale() * POP, CAPTION_SECONDS * 0.6f);
  // A renewed cue destroys the caption before its delay has run out, so the callback must not hold
  // a plain pointer.
  engine::WeakRef<engine::Object> weak(caption);
  tween::delay(t, CAPTION_SECONDS).onComplete([weak] {
    if (engine::Object* o = weak.get()) o->destroy();
  });
}

}  // namespace game::combat::cues

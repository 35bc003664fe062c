/*
 * Waits on the animators' shared clip event between initialize and dispose, and answers a matching
 * one with a sound and a short-lived mark parented to the enemy. The sound and the mark fail
 * independently: an exception from either is logged and the other is still attempted.
 */
#include "game/combat/cues/wind_up_cue.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "tween/transform_tweens.hpp"

namespace game::combat::cues {

void WindUpCue::initialize() {
  // A second call keeps the subscription it has; subscribing again would lose the first id and
  // handle each event twice.
  if (_subscription < 0)
    _subscription = engine::anim::Animator::anyEventFired().subscribe(
        [this](const engine::anim::FiredClipEvent& e) { OnClipEvent(e); });
}

void WindUpCue::dispose() {
  // The subscribed callback captures this, so it has to be gone before the object is. Resetting
  // the id to -1 lets the destructor call dispose again without effect.
  if (_subscription >= 0) engine::anim::Animator::anyEventFired().unsubscribe(_subscription);
  _subscription = -1;
}

void WindUpCue::PlaySound() {
  if (!_audio) return;
  try {
    _audio->PlayFx(SOUND);  // nothing while sound effects are off
  } catch (const std::exception& ex) {
    engine::log::error(std::string("[WindUpCue] ") + ex.what());
  }
}

void WindUpCue::OnClipEvent(const engine::anim::FiredClipEvent& e) {
  // The event comes from all animators, so the name alone isn't enough: objects without an NpcView
  // get no mark.
  if (e.name != EVENT_NAME || !e.object.getComponent<ecs::views::NpcView>()) return;
  PlaySound();
  engine::Transform& enemy = e.object.transform();
  // One mark per enemy at a time: a wind-up that starts again renews it.
  if (engine::Transform* old = enemy.find(MARK_NAME)) old->object().destroy();
  engine::Object* mark = nullptr;
  try {
    mark = engine::instantiate(MARK_TEMPLATE, &enemy);
  } catch (const std::exception& ex) {
    engine::log::error(std::string("[WindUpCue] ") + ex.what());
    return;
  }
  mark->setName(MARK_NAME);
  mark->transform().setLocalPosition(engine::Vec3(0.f, MARK_HEIGHT, 0.f));
  // The punch ends after 0.45 * 0.6 = 0.27 s, well before the mark is removed.
  tween::punchScale(mark->transform(), engine::Vec3(0.35f), MARK_SECONDS * 0.6f);
  engine::WeakRef<engine::Object> weak(mark);
  tween::delay(mark->transform(), MARK_SECONDS).onComplete([weak] {
    if (engine::Object* o = weak.get()) o->destroy();
  });
}

}  // namespace game::combat::cues

#include "game/combat/npc/npc_view.hpp"

#include "ecs/game/components/components.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/npc/npc_rest.hpp"
#include "tween/transform_tweens.hpp"

namespace ecs::views {

using namespace game::components;

namespace {
constexpr int IDLE_VALUE_ID = engine::anim::Animator::stringToHash("IdleValue");
constexpr int IDLE_VARIANTS = 4;
}  // namespace

void NpcView::Link(entities::Entity entity) {
  LinkableView::Link(entity);
  if (_animator) _animator->setInteger(IDLE_VALUE_ID, engine::Random::range(0, IDLE_VARIANTS));
}

void NpcView::Request(ENpcState state) {
  // A clip event of a view whose entity is gone asks nothing.
  if (!Entity.isAlive()) return;
  Entity.get<EventChangeNpcStateComponent>().State = state;
}

void NpcView::SetTrail(bool visible) {
  if (_swordTrail) _swordTrail->object().setActive(visible);
}

void NpcView::SwingStart() { SetTrail(true); }

void NpcView::SwingStartHold() { Request(ENpcState::Swing); }

void NpcView::SwingEndHold() { Request(ENpcState::Attack); }

void NpcView::OnPlayerHit() {
  SetTrail(false);
  Request(ENpcState::AttackConsequence);
}

void NpcView::StaggerEnd() {
  if (!Entity.isAlive() || !Entity.has<NpcComponent>() || Entity.get<NpcComponent>().State != ENpcState::Stagger) return;
  const entities::Entity self = Entity;
  tween::delay(Transform(), _attackCoolDown).onComplete([self] {
    // The rest after a stagger ends in AfterAttack only for an enemy still fighting and still staggered.
    if (::game::combat::npc::StillIn(self, ENpcState::Stagger)) self.get<EventChangeNpcStateComponent>().State = ENpcState::AfterAttack;
  });
}

}  // namespace ecs::views

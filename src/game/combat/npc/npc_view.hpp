#pragma once
// An enemy's view: its agent and animator, its tunables and effect points, and the operations its
// attack clips call.
#include "ecs/game/components/enums.hpp"
#include "ecs/views/linkable_view.hpp"
#include "game/combat/views/fighter_views.hpp"

namespace engine::anim {
class Animator;
}

namespace ecs::views {

class NpcView : public LinkableView, public IHasNavMeshAgent, public IHasHp, public ICanDie {
 public:
  static constexpr const char* TypeName = "NpcView";

  engine::nav::NavAgent* GetAgent() const override { return _agent; }
  engine::anim::Animator* GetAnimator() const { return _animator; }
  float SwingHoldSpeed() const { return _swingHoldSpeed; }
  float AttackCoolDown() const { return _attackCoolDown; }
  int32_t GetStartHp() const override { return _startHp; }
  engine::Transform* SwordTrail() const { return _swordTrail; }
  engine::Transform* AttackParticle() const { return _attackParticle; }
  engine::Transform* BloodParticle() const { return _bloodParticle; }

  void Link(entities::Entity entity) override;

  // Clip events.
  void SwingStart();
  void SwingStartHold();
  void SwingEndHold();
  void OnPlayerHit();
  void StaggerEnd();

  // Shows or hides the sword trail, if the view has one.
  void SetTrail(bool visible);

  // Scene fields.
  engine::nav::NavAgent* _agent = nullptr;
  engine::anim::Animator* _animator = nullptr;
  float _swingHoldSpeed = 0.15f;
  float _attackCoolDown = 1.15f;
  int _startHp = 1;
  engine::Transform* _swordTrail = nullptr;
  engine::Transform* _attackParticle = nullptr;
  engine::Transform* _bloodParticle = nullptr;

 private:
  void Request(game::components::ENpcState state);
};

}  // namespace ecs::views

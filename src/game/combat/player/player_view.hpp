#pragma once
// The knight's view: its agent, the camera points, the shield and its poses, the sword animator, and
// every shield and sword movement the combat asks for.
#include "ecs/views/linkable_view.hpp"
#include "game/combat/views/fighter_views.hpp"

namespace engine::anim {
class Animator;
}

namespace ecs::views {

class PlayerView : public LinkableView, public IHasNavMeshAgent, public IHasHp, public ICanDie {
 public:
  static constexpr const char* TypeName = "PlayerView";

  // Sword animator "Stage" values.
  static constexpr int SWORD_IDLE = 0, SWORD_SWING = 1, SWORD_SHIELD_UP = 2, SWORD_BLOW_TAKEN = 3;

  engine::nav::NavAgent* GetAgent() const override { return _agent; }
  int32_t GetStartHp() const override { return _startHp; }

  engine::Transform* CameraPivot() const { return _cameraPivot; }
  engine::Transform* CameraDeath() const { return _cameraDeath; }
  engine::Transform* CameraAttack0() const { return _cameraAttack0; }
  engine::Transform* CameraAttack1() const { return _cameraAttack1; }
  engine::Transform* CameraAttack2() const { return _cameraAttack2; }
  engine::Transform* Sword() const { return _sword; }
  engine::Transform* Shield() const { return _shield; }
  engine::Transform* ShieldTweenFrom() const { return _shieldTweenFrom; }
  engine::Transform* ShieldTweenTo() const { return _shieldTweenTo; }
  engine::Transform* ShieldIdle() const { return _shieldIdle; }
  engine::Transform* ShieldAttack() const { return _shieldAttack; }
  engine::Transform* BloodSpawn() const { return _bloodSpawn; }
  engine::Transform* ShieldStunFx() const { return _shieldStunFx; }
  engine::Transform* ShieldAfterBlock() const { return _shieldBlock; }
  engine::Transform* SwordTrail() const { return _swordTrail; }
  engine::anim::Animator* SwordAnimator() const { return _swordAnimator; }

  void DoSwordIdle();
  void DoSwordBack();
  void ShieldBlock();
  void ShieldBack();
  void DoShieldIdle();
  void DoShieldAfterBlock();
  void SwordSwing();

  // Scene fields.
  engine::nav::NavAgent* _agent = nullptr;
  int _startHp = 3;
  engine::Transform* _cameraPivot = nullptr;
  engine::Transform* _cameraDeath = nullptr;
  engine::Transform* _cameraAttack0 = nullptr;
  engine::Transform* _cameraAttack1 = nullptr;
  engine::Transform* _cameraAttack2 = nullptr;
  engine::Transform* _sword = nullptr;
  engine::Transform* _shield = nullptr;
  engine::Transform* _shieldTweenFrom = nullptr;
  engine::Transform* _shieldTweenTo = nullptr;
  engine::Transform* _shieldIdle = nullptr;
  engine::Transform* _shieldAttack = nullptr;
  engine::Transform* _bloodSpawn = nullptr;
  engine::Transform* _shieldStunFx = nullptr;
  engine::Transform* _shieldBlock = nullptr;
  engine::Transform* _swordTrail = nullptr;
  engine::anim::Animator* _swordAnimator = nullptr;

  // Game time in seconds (double, like the clock) when the shield last went up.
  double StartBlockTime = 0.0;
  bool IsPerfectParry = false;

 private:
  void SetSwordStage(int stage);
  void KillShield();
  // False (said once) when the shield or a pose is missing.
  bool HasShieldPoses();
  bool _warnedPoses = false;
};

}  // namespace ecs::views

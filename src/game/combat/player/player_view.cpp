/*
 * Moves the knight's shield between pose transforms with tweens and drives the sword through one
 * integer animator stage. Raising, lowering, the reaction to a blow and the swing first kill the
 * shield's running tweens, so an older movement does not pull on the same transform; the idle
 * starts without that kill. Pose positions and rotations are read in local space when a movement
 * starts.
 */
#include "game/combat/player/player_view.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "tween/transform_tweens.hpp"

namespace ecs::views {

namespace {
constexpr int STAGE_ID = engine::anim::Animator::stringToHash("Stage");
constexpr float SHIELD_MOVE = 0.3f;
constexpr float SHIELD_FAST = 0.15f;
constexpr float SHIELD_SWAY = 2.f;
constexpr float SWING_RETURN_DELAY = 0.45f;
}  // namespace

void PlayerView::SetSwordStage(int stage) {
  if (_swordAnimator) _swordAnimator->setInteger(STAGE_ID, stage);
}

void PlayerView::KillShield() {
  if (_shield) tween::kill(_shield);
}

// Tests the shield and its five poses together, so callers may dereference any of them afterwards.
// One missing pose stops all shield movement, while sword stages still change.
bool PlayerView::HasShieldPoses() {
  if (_shield && _shieldTweenFrom && _shieldTweenTo && _shieldIdle && _shieldAttack && _shieldBlock) return true;
  if (_warnedPoses) return false;
  _warnedPoses = true;
  engine::log::warning("[PlayerView] The shield or one of its poses is not set; the shield stays where it is");
  return false;
}

void PlayerView::DoSwordIdle() { SetSwordStage(SWORD_IDLE); }

void PlayerView::DoSwordBack() { SetSwordStage(SWORD_IDLE); }

void PlayerView::ShieldBlock() {
  SetSwordStage(SWORD_SHIELD_UP);
  if (!HasShieldPoses()) return;
  KillShield();
  tween::localMove(*_shield, _shieldTweenTo->localPosition(), SHIELD_MOVE);
  tween::localRotate(*_shield, _shieldTweenTo->localRotation(), SHIELD_MOVE);
}

void PlayerView::ShieldBack() {
  if (!HasShieldPoses()) return;
  KillShield();
  auto life = lifetime();
  // The lifetime handle is tested before `this` is used, since the tween may finish after the view
  // is gone.
  tween::localMove(*_shield, _shieldTweenFrom->localPosition(), SHIELD_MOVE).onComplete([this, life] {
    if (!life.expired()) DoShieldIdle();
  });
  tween::localRotate(*_shield, _shieldTweenFrom->localRotation(), SHIELD_MOVE);
}

void PlayerView::DoShieldIdle() {
  if (!HasShieldPoses()) return;
  tween::localMove(*_shield, _shieldTweenFrom->localPosition(), SHIELD_MOVE);
  tween::localRotate(*_shield, _shieldTweenFrom->localRotation(), SHIELD_MOVE);
  // The delay equals the 0.3 s settling move, so the 2 s sway starts from the rest pose and swings
  // back and forth until killed.
  tween::localMove(*_shield, _shieldIdle->localPosition(), SHIELD_SWAY)
      .setDelay(SHIELD_MOVE)
      .setLoops(-1, tween::LoopType::Yoyo);
  tween::localRotate(*_shield, _shieldIdle->localRotation(), SHIELD_SWAY)
      .setDelay(SHIELD_MOVE)
      .setLoops(-1, tween::LoopType::Yoyo);
}

void PlayerView::DoShieldAfterBlock() {
  SetSwordStage(SWORD_BLOW_TAKEN);
  if (!HasShieldPoses()) return;
  KillShield();
  auto life = lifetime();
  tween::localMove(*_shield, _shieldBlock->localPosition(), SHIELD_FAST);
  // The shield reaches the block pose at 0.15 s, when the sword stage goes from 3 to 2; the
  // delayed tweens then raise it again, ending at 0.45 s.
  tween::localRotate(*_shield, _shieldBlock->localRotation(), SHIELD_FAST).onComplete([this, life] {
    if (!life.expired()) SetSwordStage(SWORD_SHIELD_UP);
  });
  tween::localMove(*_shield, _shieldTweenTo->localPosition(), SHIELD_MOVE).setDelay(SHIELD_FAST);
  tween::localRotate(*_shield, _shieldTweenTo->localRotation(), SHIELD_MOVE).setDelay(SHIELD_FAST);
}

void PlayerView::SwordSwing() {
  if (HasShieldPoses()) {
    KillShield();
    tween::localMove(*_shield, _shieldAttack->localPosition(), SHIELD_FAST);
    // The shield is out at 0.15 s, holds there until 0.45 s, and is back at 0.60 s.
    tween::localMove(*_shield, _shieldTweenFrom->localPosition(), SHIELD_FAST).setDelay(SWING_RETURN_DELAY);
    tween::localRotate(*_shield, _shieldAttack->localRotation(), SHIELD_FAST);
    tween::localRotate(*_shield, _shieldTweenFrom->localRotation(), SHIELD_FAST).setDelay(SWING_RETURN_DELAY);
  }
  SetSwordStage(SWORD_SWING);
}

}  // namespace ecs::views

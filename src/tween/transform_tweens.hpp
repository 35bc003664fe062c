#pragma once
// Tweens of engine transforms. Each targets the transform (so tween::kill(&transform) stops
// them) and is linked to its object: once the object is destroyed the tween stops without
// touching it.
#include "engine/core/math.hpp"
#include "tween/tween.hpp"

namespace engine {
class Transform;
}

namespace tween {

// How an Euler end value turns a rotation.
enum class RotateMode : int {
  Fast = 0,           // to the end rotation the shortest way (never more than 180 degrees)
  FastBeyond360 = 1,  // the Euler angles themselves are interpolated (720 spins twice)
  WorldAxisAdd = 2,   // turns by the end value about the world axes
  LocalAxisAdd = 3,   // turns by the end value about the object's own axes
};

Tween localMove(engine::Transform& t, const engine::Vec3& to, float duration);
Tween localMoveX(engine::Transform& t, float to, float duration);
Tween localMoveY(engine::Transform& t, float to, float duration);
Tween localMoveZ(engine::Transform& t, float to, float duration);
Tween worldMove(engine::Transform& t, const engine::Vec3& to, float duration);
Tween worldMoveX(engine::Transform& t, float to, float duration);
Tween worldMoveY(engine::Transform& t, float to, float duration);
Tween worldMoveZ(engine::Transform& t, float to, float duration);

Tween localRotate(engine::Transform& t, const engine::Quat& to, float duration);
Tween localRotate(engine::Transform& t, const engine::Vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween worldRotate(engine::Transform& t, const engine::Quat& to, float duration);
Tween worldRotate(engine::Transform& t, const engine::Vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);

Tween localScale(engine::Transform& t, float uniform, float duration);
Tween localScale(engine::Transform& t, const engine::Vec3& to, float duration);
Tween localScaleX(engine::Transform& t, float to, float duration);
Tween localScaleY(engine::Transform& t, float to, float duration);
Tween localScaleZ(engine::Transform& t, float to, float duration);

// Punches: the value swings away by `punch` and back to where it started, `vibrato` swings
// with decaying strength; `elasticity` (0..1) is how far the swings go past the start on
// the other side. They always end where they started; their ease defaults to linear.
Tween punchPosition(engine::Transform& t, const engine::Vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.f);
Tween punchRotation(engine::Transform& t, const engine::Vec3& punchDegrees, float duration, int vibrato = 10,
                    float elasticity = 1.f);
Tween punchScale(engine::Transform& t, const engine::Vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.f);

// The punch curve at normalised time u: 0 at both ends.
float punchCurve(float u, int vibrato, float elasticity);

// "Wait N seconds, then": a tween on the transform that moves it by nothing (holding its local
// position while it runs). Add the action with onComplete.
Tween delay(engine::Transform& t, float seconds);

}  // namespace tween

/*
 * Checks the tweens that move, scale, rotate, punch or delay an engine transform, and what happens
 * when their target is killed or destroyed. Each test creates scene objects, starts tweens on
 * their transforms and steps frames, then compares the resulting pose with one worked out by hand.
 * Parented and pre-rotated objects separate local from world space. Rotations are compared by
 * angle or by the direction an axis ends up pointing, so the two signs of a quaternion that mean
 * the same turn make no difference.
 */
#include <cmath>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "tween/transform_tweens.hpp"
#include "tween_fixture.hpp"

using engine::Quat;
using engine::Vec3;
using tween::Ease;
using tween::RotateMode;
namespace m = engine::math;

namespace {

class TransformTweens : public TweenTest {
 protected:
  // The reference belongs to the created object and is valid only while that object lives.
  engine::Transform& make(const char* name, engine::Transform* parent = nullptr) {
    return engine::Object::create(name, parent)->transform();
  }
};

void expectVec(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(TransformTweens, MovesLocalWorldAndPerAxis) {
  auto& parent = make("Parent");
  parent.setPosition({10, 0, 0});
  auto& a = make("A", &parent);
  auto& b = make("B", &parent);
  auto& c = make("C");
  c.setLocalPosition({1, 2, 3});
  tween::localMove(a, {2, 0, 0}, 1.f).setEase(Ease::Linear);
  tween::worldMove(b, {0, 0, 0}, 1.f).setEase(Ease::Linear);
  tween::localMoveY(c, 6.f, 1.f).setEase(Ease::Linear);
  seconds(0.5);
  // A has covered 1 of its 2 local units, which the parent's offset turns into world x 11. B
  // starts at world x 10 and is halfway to 0.
  expectVec(a.position(), {11, 0, 0});
  expectVec(b.position(), {5, 0, 0});
  expectVec(c.localPosition(), {1, 4, 3});
  seconds(0.5);
  // World x 0 under a parent at 10 means local x -10.
  expectVec(b.localPosition(), {-10, 0, 0});
  tween::worldMoveX(c, 0.f, 1.f).setRelative();  // a relative zero move holds the object
  seconds(0.5);
  expectVec(c.localPosition(), {1, 6, 3});
}

TEST_F(TransformTweens, ScalesUniformAndPerAxis) {
  auto& a = make("A");
  auto& b = make("B");
  tween::localScale(a, 3.f, 1.f).setEase(Ease::Linear);
  tween::localScaleX(b, 0.f, 1.f).setEase(Ease::Linear);
  seconds(0.5);
  expectVec(a.localScale(), {2, 2, 2});
  expectVec(b.localScale(), {0.5f, 1, 1});
}

TEST_F(TransformTweens, RotateModes) {
  auto& fast = make("Fast");
  auto& beyond = make("Beyond");
  auto& quat = make("Quat");
  tween::localRotate(fast, Vec3(0, 90, 0), 1.f).setEase(Ease::Linear);
  tween::localRotate(beyond, Vec3(0, 720, 0), 1.f, RotateMode::FastBeyond360).setEase(Ease::Linear);
  tween::worldRotate(quat, m::angleAxis(90.f, {1, 0, 0}), 1.f).setEase(Ease::Linear);
  seconds(0.25);
  // A quarter of 720 is 180 degrees. At half time the turn is 360, which looks like no rotation at
  // all, so this earlier sample is what proves the object really spins.
  EXPECT_NEAR(m::angle(beyond.localRotation(), m::identity()), 180.f, 0.5f);  // spins past 360
  seconds(0.25);
  EXPECT_NEAR(m::angle(fast.localRotation(), m::identity()), 45.f, 0.1f);
  EXPECT_NEAR(m::angle(beyond.localRotation(), m::identity()), 0.f, 0.5f);
  EXPECT_NEAR(m::angle(quat.rotation(), m::identity()), 45.f, 0.1f);
  seconds(0.5);
  expectVec(fast.forward(), {1, 0, 0});  // a positive yaw turns forward toward right
}

TEST_F(TransformTweens, AxisAddModesTurnAboutWorldOrOwnAxes) {
  auto& world = make("World");
  auto& local = make("Local");
  // With a 90 degree roll the object's own Y axis lies along world -X. The same yaw then gives
  // different results in the two modes: about world Y forward ends on +X, about the object's own Y
  // it ends on the world Y axis.
  Quat roll = m::angleAxis(90.f, {0, 0, 1});
  world.setLocalRotation(roll);
  local.setLocalRotation(roll);
  tween::localRotate(world, Vec3(0, 90, 0), 0.5f, RotateMode::WorldAxisAdd);
  tween::localRotate(local, Vec3(0, 90, 0), 0.5f, RotateMode::LocalAxisAdd);
  // Runs past the 0.5 s end, so the default ease has no influence on the final pose.
  seconds(0.6);
  expectVec(world.forward(), {1, 0, 0});
  expectVec(world.localRotation() * Vec3(1, 0, 0), roll * Vec3(1, 0, 0));  // the world Y axis kept its direction
  EXPECT_NEAR(std::abs(local.forward().y), 1.f, 1e-3f);
}

// Incremental loops keep turning in every rotate mode: three quarter turns of yaw.
TEST_F(TransformTweens, IncrementalLoopsKeepTurningInEveryRotateMode) {
  const RotateMode modes[] = {RotateMode::Fast, RotateMode::FastBeyond360, RotateMode::WorldAxisAdd,
                              RotateMode::LocalAxisAdd};
  std::vector<engine::Transform*> ts;
  for (RotateMode mode : modes) {
    ts.push_back(&make("Spinner"));
    tween::localRotate(*ts.back(), Vec3(0, 90, 0), 1.f, mode)
        .setEase(Ease::Linear)
        .setLoops(3, tween::LoopType::Incremental);
  }
  seconds(2.5);
  for (size_t i = 0; i < ts.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(modes[i]));
    // Two and a half loops of 90 degrees make 225, and forward is (sin, 0, cos) of the yaw, so
    // both components are -0.707.
    expectVec(ts[i]->forward(), {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)});  // yaw 225
  }
  seconds(0.5);
  for (size_t i = 0; i < ts.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(modes[i]));
    expectVec(ts[i]->forward(), {-1, 0, 0});  // yaw 270
  }
}

TEST_F(TransformTweens, PunchesSwingAndReturn) {
  auto& cam = make("Cam");
  cam.setLocalPosition({0, 1, 0});
  Vec3 punch(0, 0, -0.6f);
  auto t = tween::punchPosition(cam, punch, 0.5f, 1, 1.f);
  auto& rot = make("Rot");
  tween::punchRotation(rot, Vec3(10, 0, 0), 0.5f, 2, 0.5f);
  auto& scl = make("Scl");
  tween::punchScale(scl, Vec3(0.5f), 0.5f, 3, 1.f);
  seconds(0.2);
  // The progress is taken from the tween itself, so the expected offset is computed at the same
  // instant the tween last wrote, about 0.2 / 0.5 = 0.4.
  float u = t.elapsed() / 0.5f;
  expectVec(cam.localPosition(), Vec3(0, 1, 0) + punch * tween::punchCurve(u, 1, 1.f));
  EXPECT_LT(cam.localPosition().z, -0.1f);
  EXPECT_GT(m::angle(rot.localRotation(), m::identity()), 0.5f);
  seconds(0.3);
  // A punch has to hand back the exact start pose, hence the much tighter tolerance than for the
  // sample taken mid-swing.
  expectVec(cam.localPosition(), {0, 1, 0}, 1e-5f);
  EXPECT_NEAR(m::angle(rot.localRotation(), m::identity()), 0.f, 0.05f);
  expectVec(scl.localScale(), {1, 1, 1}, 1e-5f);
  // The curve: zero at both ends, the other side softened by elasticity.
  EXPECT_FLOAT_EQ(tween::punchCurve(0.f, 3, 1.f), 0.f);
  EXPECT_FLOAT_EQ(tween::punchCurve(1.f, 3, 1.f), 0.f);
  EXPECT_NEAR(tween::punchCurve(0.5f, 3, 0.5f), -0.25f, 1e-5f);
}

TEST_F(TransformTweens, DelayIdiomHoldsTheObjectAndCompletesOnTime) {
  auto& knight = make("Knight");
  knight.setLocalPosition({3, 0, 0});
  int64_t firedAt = -1;
  tween::delay(knight, 0.3f).onComplete([&] { firedAt = engine::Time::frameCount(); });
  // The delay ends on frame 18 (0.3 x 60), so the position is overwritten while it is still
  // running and the next 10 frames carry it past the end.
  frames(10);
  knight.setLocalPosition({4, 0, 0});  // the delay keeps writing its start position
  frames(10);
  EXPECT_EQ(firedAt, 18);
  expectVec(knight.localPosition(), {3, 0, 0});
  // The delay killed itself on completion, so nothing is left to count for this target.
  EXPECT_EQ(tween::kill(&knight), 0);
}

TEST_F(TransformTweens, KillByTransformTarget) {
  auto& pivot = make("Pivot");
  tween::punchPosition(pivot, {0, 0, -0.15f}, 0.45f, 1, 1.f).setRelative();
  tween::punchRotation(pivot, {5, 0, 0}, 0.45f, 1, 1.f).setRelative();
  tween::localMove(pivot, {1, 1, 1}, 1.f);
  frames(5);
  // Punches and moves made on a transform register it as their target, so one call finds all three
  // and returns how many it ended.
  EXPECT_EQ(tween::kill(&pivot), 3);
  Vec3 held = pivot.localPosition();
  frames(5);
  // Zero tolerance: after the kill not even a tiny write may reach the transform.
  expectVec(pivot.localPosition(), held, 0.f);
}

TEST_F(TransformTweens, DestroyedTargetStopsWithoutBeingTouched) {
  auto* obj = engine::Object::create("Doomed");
  int completed = 0, killed = 0;
  auto t = tween::localMove(obj->transform(), {5, 0, 0}, 1.f)
               .onComplete([&] { ++completed; })
               .onKill([&] { ++killed; });
  auto& survivor = make("Survivor");
  auto* doomed2 = engine::Object::create("Doomed2");
  auto s = tween::sequence();
  // The first child loses its target after 10 frames, but its 0.5 s slot stays on the timeline.
  // The survivor's move still runs from 0.5 to 1 s, which the 70 frames in total cover.
  s.append(tween::localMove(doomed2->transform(), {1, 0, 0}, 0.5f)).append(tween::localMove(survivor, {2, 0, 0}, 0.5f));
  frames(10);
  obj->destroy();
  doomed2->destroy();
  frames(60);  // the object is freed at the end of the frame; a write after that would be a fault
  EXPECT_FALSE(t.isActive());
  EXPECT_EQ(completed, 0);
  // Losing the target counts as a kill and not as a completion: onKill runs once and onComplete
  // does not run.
  EXPECT_EQ(killed, 1);
  expectVec(survivor.localPosition(), {2, 0, 0});  // the sequence went on
  EXPECT_FALSE(s.isActive());
}

}  // namespace

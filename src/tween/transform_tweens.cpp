/*
 * Builds the tweens that move, turn, scale and punch a transform. The public functions pick a
 * getter and setter and pass them to a few private builders, which end in bind to set the target
 * and the lifetime link. The closures hold the transform by plain reference, so they rely on that
 * link. Added turns and punches remember the value at the tween's begin and compute each frame
 * from it, so rounding errors don't pile up from frame to frame.
 */
#include "tween/transform_tweens.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"

namespace tween {

using engine::Quat;
using engine::Transform;
using engine::Vec3;
namespace m = engine::math;

namespace {

// Each builder has to pass its tween through here, since the closures do nothing themselves to
// notice that the transform is gone.
Tween bind(Tween tw, Transform& t) { return tw.setTarget(&t).linkTo(t.object()); }

// A whole property of the transform; `get(t)` reads it and `set(t, v)` writes it.
template <class V, class Get, class Set>
Tween propertyTween(Transform& t, const V& to, float duration, Get get, Set set) {
  return bind(tween::to<V>([&t, get] { return V(get(t)); }, [&t, set](const V& v) { set(t, v); }, to, duration), t);
}

// One axis of a vector property; `get(t)` and `set(t, v)` reach the whole vector.
template <int Axis, class Get, class Set>
Tween axisTween(Transform& t, float to, float duration, Get get, Set set) {
  return bind(tween::to<float>([&t, get] { return Vec3(get(t))[Axis]; },
                               [&t, get, set](const float& v) {
                                 // Reads the whole vector again on each write, so tweens of x and
                                 // y can run together and neither overwrites the other's axis with
                                 // an old value.
                                 Vec3 p = get(t);
                                 p[Axis] = v;
                                 set(t, p);
                               },
                               to, duration),
              t);
}

// A getter and its setter must use the same space, because the tween starts from what the getter
// reads and writes back through the setter.
constexpr auto kWorldPos = [](const Transform& t) { return t.position(); };
constexpr auto kSetWorldPos = [](Transform& t, const Vec3& v) { t.setPosition(v); };
constexpr auto kLocalPos = [](const Transform& t) { return t.localPosition(); };
constexpr auto kSetLocalPos = [](Transform& t, const Vec3& v) { t.setLocalPosition(v); };
constexpr auto kLocalScale = [](const Transform& t) { return t.localScale(); };
constexpr auto kSetLocalScale = [](Transform& t, const Vec3& v) { t.setLocalScale(v); };
constexpr auto kWorldRot = [](const Transform& t) { return t.rotation(); };
constexpr auto kSetWorldRot = [](Transform& t, const Quat& q) { t.setRotation(q); };
constexpr auto kLocalRot = [](const Transform& t) { return t.localRotation(); };
constexpr auto kSetLocalRot = [](Transform& t, const Quat& q) { t.setLocalRotation(q); };

// A transform without a parent gets identity, so its world and local rotation come out the same.
Quat parentRotation(const Transform& t) { return t.parent() ? t.parent()->rotation() : m::identity(); }

// Euler end values with a rotate mode; `world` picks the rotation that is written.
Tween eulerTween(Transform& t, const Vec3& euler, float duration, RotateMode mode, bool world) {
  auto getQ = [&t, world] { return world ? t.rotation() : t.localRotation(); };
  auto setQ = [&t, world](const Quat& q) {
    if (world)
      t.setRotation(q);
    else
      t.setLocalRotation(q);
  };
  switch (mode) {
    case RotateMode::Fast:
      // Whole turns are lost once the angles become a quaternion: 720 degrees about an axis is no
      // turn at all, and 270 is the same rotation as -90.
      return bind(tween::to<Quat>(getQ, setQ, m::euler(euler), duration), t);
    case RotateMode::FastBeyond360:
      // The start angles are whatever toEuler makes of the current rotation; the vector is then
      // interpolated and turned into a rotation on each write, which keeps turns past 360.
      return bind(tween::to<Vec3>([getQ] { return m::toEuler(getQ()); }, [setQ](const Vec3& e) { setQ(m::euler(e)); },
                                  euler, duration),
                  t);
    case RotateMode::WorldAxisAdd:
    case RotateMode::LocalAxisAdd:
      break;
  }
  struct State {
    Quat start{1, 0, 0, 0};  // world rotation for world-axis turns, else the written rotation
    const detail::Core* core = nullptr;  // for the loop type: incremental loops keep turning
    int turnsDone = 0;                   // the whole turns of the loops before, kept as loops pass
    Quat turns{1, 0, 0, 0};
  };
  // Shared by both closures, so what begin stores is what apply reads, even if the function
  // objects are copied.
  auto st = std::make_shared<State>();
  bool worldAxes = mode == RotateMode::WorldAxisAdd;
  auto begin = [st, &t, worldAxes, getQ] { st->start = worldAxes ? t.rotation() : getQ(); };
  auto apply = [st, &t, euler, worldAxes, world, setQ](float e, int loop) {
    // Scales the angles by eased progress: 90 degrees about y at 0.5 gives a turn of 45.
    Quat turn = m::euler(euler * e);
    // Incremental loops add the whole turns already made: 90 degrees about y, in loop 2 at 0.5,
    // gives 180 + 45 = 225.
    if (st->core && st->core->loopType == LoopType::Incremental && loop > 0) {
      // The stored product only grows, so an earlier loop has to build it again from identity.
      if (loop < st->turnsDone) {  // rewound
        st->turnsDone = 0;
        st->turns = m::identity();
      }
      // Multiplies once per loop passed instead of scaling the angles by the loop number, which
      // would give a different rotation when several axes are used. Normalising keeps rounding
      // from building up.
      for (; st->turnsDone < loop; ++st->turnsDone) st->turns = glm::normalize(st->turns * m::euler(euler));
      turn = worldAxes ? turn * st->turns : st->turns * turn;
    }
    if (!worldAxes) {
      // Multiplying on the right turns about the object's own axes.
      setQ(st->start * turn);
      return;
    }
    // Multiplying on the left turns about the world axes. For a local write the parent's rotation
    // is taken out again, and it is read on each call because the parent may turn meanwhile.
    Quat w = turn * st->start;
    setQ(world ? w : glm::inverse(parentRotation(t)) * w);
  };
  Tween tw = custom(begin, apply, duration);
  // The tween doesn't exist yet when the closures are made, so its pointer is filled in
  // afterwards, before the first update can run them.
  st->core = tw.core();
  return bind(tw, t);
}

}  // namespace

// A sine of `vibrato` half waves that fades linearly; elasticity scales the negative ones. With
// vibrato 2 and elasticity 0.5, u = 0.25 gives 1 * 0.75 = 0.75 and u = 0.75 gives -0.5 * 0.25 =
// -0.125. A vibrato of 1 never swings to the other side.
float punchCurve(float u, int vibrato, float elasticity) {
  // Returns exactly 0 at the ends, where the float sine of a multiple of pi would leave a small
  // remainder.
  if (u <= 0.f || u >= 1.f) return 0.f;
  constexpr float kPi = 3.14159265358979f;
  int n = std::max(1, vibrato);
  float s = std::sin(kPi * static_cast<float>(n) * u);
  if (s < 0.f) s *= std::clamp(elasticity, 0.f, 1.f);
  return s * (1.f - u);
}

Tween localMove(Transform& t, const Vec3& to, float duration) {
  return propertyTween(t, to, duration, kLocalPos, kSetLocalPos);
}
Tween localMoveX(Transform& t, float to, float duration) {
  return axisTween<0>(t, to, duration, kLocalPos, kSetLocalPos);
}
Tween localMoveY(Transform& t, float to, float duration) {
  return axisTween<1>(t, to, duration, kLocalPos, kSetLocalPos);
}
Tween localMoveZ(Transform& t, float to, float duration) {
  return axisTween<2>(t, to, duration, kLocalPos, kSetLocalPos);
}

Tween worldMove(Transform& t, const Vec3& to, float duration) {
  return propertyTween(t, to, duration, kWorldPos, kSetWorldPos);
}
Tween worldMoveX(Transform& t, float to, float duration) {
  return axisTween<0>(t, to, duration, kWorldPos, kSetWorldPos);
}
Tween worldMoveY(Transform& t, float to, float duration) {
  return axisTween<1>(t, to, duration, kWorldPos, kSetWorldPos);
}
Tween worldMoveZ(Transform& t, float to, float duration) {
  return axisTween<2>(t, to, duration, kWorldPos, kSetWorldPos);
}

// Takes no rotate mode, as a quaternion end value can't hold extra whole turns.
Tween localRotate(Transform& t, const Quat& to, float duration) {
  return propertyTween(t, to, duration, kLocalRot, kSetLocalRot);
}
// `false` means the local rotation is written; with WorldAxisAdd the turn is still about the world
// axes.
Tween localRotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  return eulerTween(t, euler, duration, mode, false);
}
Tween worldRotate(Transform& t, const Quat& to, float duration) {
  return propertyTween(t, to, duration, kWorldRot, kSetWorldRot);
}
Tween worldRotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  return eulerTween(t, euler, duration, mode, true);
}

Tween localScale(Transform& t, float uniform, float duration) { return localScale(t, Vec3(uniform), duration); }
Tween localScale(Transform& t, const Vec3& to, float duration) {
  return propertyTween(t, to, duration, kLocalScale, kSetLocalScale);
}
Tween localScaleX(Transform& t, float to, float duration) {
  return axisTween<0>(t, to, duration, kLocalScale, kSetLocalScale);
}
Tween localScaleY(Transform& t, float to, float duration) {
  return axisTween<1>(t, to, duration, kLocalScale, kSetLocalScale);
}
Tween localScaleZ(Transform& t, float to, float duration) {
  return axisTween<2>(t, to, duration, kLocalScale, kSetLocalScale);
}

// A punch of a vector property: out along `punch` and back to the start `vibrato` times.
template <class Get, class Set>
Tween punchVector(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity, Get get, Set set) {
  // Filled at begin, not at creation, so the punch returns to where the transform is when it
  // starts.
  auto start = std::make_shared<Vec3>(0.f);
  // Linear replaces the default out-quad, which would crowd the swings into the early part of the
  // duration.
  return bind(custom([start, &t, get] { *start = get(t); },
                     [start, &t, set, punch, vibrato, elasticity](float e, int) {
                       set(t, *start + punch * punchCurve(e, vibrato, elasticity));
                     },
                     duration)
                  .setEase(Ease::Linear),
              t);
}

Tween punchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  return punchVector(t, punch, duration, vibrato, elasticity, kLocalPos, kSetLocalPos);
}

// Rotations can't be added like vectors, so the scaled angles become a turn multiplied onto the
// start, about the object's own axes.
Tween punchRotation(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  auto start = std::make_shared<Quat>(1, 0, 0, 0);
  return bind(custom([start, &t] { *start = t.localRotation(); },
                     [start, &t, punch, vibrato, elasticity](float e, int) {
                       t.setLocalRotation(*start * m::euler(punch * punchCurve(e, vibrato, elasticity)));
                     },
                     duration)
                  .setEase(Ease::Linear),
              t);
}

Tween punchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  return punchVector(t, punch, duration, vibrato, elasticity, kLocalScale, kSetLocalScale);
}

// Relative makes the end the start plus zero; without it the transform would travel to its local
// origin.
Tween delay(Transform& t, float seconds) { return localMove(t, Vec3(0.f), seconds).setRelative(); }

}  // namespace tween

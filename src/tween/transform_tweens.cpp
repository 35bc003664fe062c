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

Tween bind(Tween tw, Transform& t) { return tw.setTarget(&t).linkTo(t.object()); }

template <int Axis>
Tween axisTween(Transform& t, float to, float duration, Vec3 (Transform::*get)() const, void (Transform::*set)(const Vec3&)) {
  return bind(tween::to<float>([&t, get] { return (t.*get)()[Axis]; },
                               [&t, get, set](const float& v) {
                                 Vec3 p = (t.*get)();
                                 p[Axis] = v;
                                 (t.*set)(p);
                               },
                               to, duration),
              t);
}

// Local vectors are returned by reference; wrap them as value getters for the axis helper.
Vec3 localPos(const Transform& t) { return t.localPosition(); }
Vec3 localScl(const Transform& t) { return t.localScale(); }

template <int Axis>
Tween localAxis(Transform& t, float to, float duration, bool scale) {
  return bind(tween::to<float>([&t, scale] { return (scale ? localScl(t) : localPos(t))[Axis]; },
                               [&t, scale](const float& v) {
                                 Vec3 p = scale ? localScl(t) : localPos(t);
                                 p[Axis] = v;
                                 if (scale)
                                   t.setLocalScale(p);
                                 else
                                   t.setLocalPosition(p);
                               },
                               to, duration),
              t);
}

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
      return bind(tween::to<Quat>(getQ, setQ, m::euler(euler), duration), t);
    case RotateMode::FastBeyond360:
      return bind(tween::to<Vec3>([getQ] { return m::toEuler(getQ()); }, [setQ](const Vec3& e) { setQ(m::euler(e)); },
                                  euler, duration),
                  t);
    case RotateMode::WorldAxisAdd:
    case RotateMode::LocalAxisAdd:
      break;
  }
  struct State {
    Quat start{1, 0, 0, 0};  // world rotation for world-axis turns, else the written rotation
  };
  auto st = std::make_shared<State>();
  bool worldAxes = mode == RotateMode::WorldAxisAdd;
  auto begin = [st, &t, worldAxes, getQ] { st->start = worldAxes ? t.rotation() : getQ(); };
  auto apply = [st, &t, euler, worldAxes, world, setQ](float e, int) {
    Quat turn = m::euler(euler * e);
    if (!worldAxes) {
      setQ(st->start * turn);
      return;
    }
    Quat w = turn * st->start;
    setQ(world ? w : glm::inverse(parentRotation(t)) * w);
  };
  return bind(custom(begin, apply, duration), t);
}

struct PunchState {
  Vec3 startV{0.f};
  Quat startQ{1, 0, 0, 0};
};

}  // namespace

float punchCurve(float u, int vibrato, float elasticity) {
  if (u <= 0.f || u >= 1.f) return 0.f;
  constexpr float kPi = 3.14159265358979f;
  int n = std::max(1, vibrato);
  float s = std::sin(kPi * static_cast<float>(n) * u);
  if (s < 0.f) s *= std::clamp(elasticity, 0.f, 1.f);
  return s * (1.f - u);
}

Tween localMove(Transform& t, const Vec3& to, float duration) {
  return bind(tween::to<Vec3>([&t] { return t.localPosition(); }, [&t](const Vec3& v) { t.setLocalPosition(v); },
                              to, duration),
              t);
}
Tween localMoveX(Transform& t, float to, float duration) { return localAxis<0>(t, to, duration, false); }
Tween localMoveY(Transform& t, float to, float duration) { return localAxis<1>(t, to, duration, false); }
Tween localMoveZ(Transform& t, float to, float duration) { return localAxis<2>(t, to, duration, false); }

Tween worldMove(Transform& t, const Vec3& to, float duration) {
  return bind(tween::to<Vec3>([&t] { return t.position(); }, [&t](const Vec3& v) { t.setPosition(v); }, to, duration),
              t);
}
Tween worldMoveX(Transform& t, float to, float duration) {
  return axisTween<0>(t, to, duration, &Transform::position, &Transform::setPosition);
}
Tween worldMoveY(Transform& t, float to, float duration) {
  return axisTween<1>(t, to, duration, &Transform::position, &Transform::setPosition);
}
Tween worldMoveZ(Transform& t, float to, float duration) {
  return axisTween<2>(t, to, duration, &Transform::position, &Transform::setPosition);
}

Tween localRotate(Transform& t, const Quat& to, float duration) {
  return bind(tween::to<Quat>([&t] { return t.localRotation(); }, [&t](const Quat& q) { t.setLocalRotation(q); },
                              to, duration),
              t);
}
Tween localRotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  return eulerTween(t, euler, duration, mode, false);
}
Tween worldRotate(Transform& t, const Quat& to, float duration) {
  return bind(tween::to<Quat>([&t] { return t.rotation(); }, [&t](const Quat& q) { t.setRotation(q); }, to, duration),
              t);
}
Tween worldRotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
  return eulerTween(t, euler, duration, mode, true);
}

Tween localScale(Transform& t, float uniform, float duration) { return localScale(t, Vec3(uniform), duration); }
Tween localScale(Transform& t, const Vec3& to, float duration) {
  return bind(tween::to<Vec3>([&t] { return t.localScale(); }, [&t](const Vec3& v) { t.setLocalScale(v); }, to,
                              duration),
              t);
}
Tween localScaleX(Transform& t, float to, float duration) { return localAxis<0>(t, to, duration, true); }
Tween localScaleY(Transform& t, float to, float duration) { return localAxis<1>(t, to, duration, true); }
Tween localScaleZ(Transform& t, float to, float duration) { return localAxis<2>(t, to, duration, true); }

Tween punchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  auto st = std::make_shared<PunchState>();
  return bind(custom([st, &t] { st->startV = t.localPosition(); },
                     [st, &t, punch, vibrato, elasticity](float e, int) {
                       t.setLocalPosition(st->startV + punch * punchCurve(e, vibrato, elasticity));
                     },
                     duration)
                  .setEase(Ease::Linear),
              t);
}

Tween punchRotation(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  auto st = std::make_shared<PunchState>();
  return bind(custom([st, &t] { st->startQ = t.localRotation(); },
                     [st, &t, punch, vibrato, elasticity](float e, int) {
                       t.setLocalRotation(st->startQ * m::euler(punch * punchCurve(e, vibrato, elasticity)));
                     },
                     duration)
                  .setEase(Ease::Linear),
              t);
}

Tween punchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  auto st = std::make_shared<PunchState>();
  return bind(custom([st, &t] { st->startV = t.localScale(); },
                     [st, &t, punch, vibrato, elasticity](float e, int) {
                       t.setLocalScale(st->startV + punch * punchCurve(e, vibrato, elasticity));
                     },
                     duration)
                  .setEase(Ease::Linear),
              t);
}

Tween delay(Transform& t, float seconds) { return localMove(t, Vec3(0.f), seconds).setRelative(); }

}  // namespace tween

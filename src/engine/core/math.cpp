#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Color::lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

float length(const Vec3& v) { return glm::length(v); }
float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
Vec3 normalize(const Vec3& v) {
  float len = glm::length(v);
  return len > kEpsilon ? v / len : Vec3(0);
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  Vec3 f = normalize(forwardIn);
  if (f == Vec3(0)) return identity();
  Vec3 u = normalize(upIn);
  if (u == Vec3(0) || std::abs(glm::dot(f, u)) > 1.f - 1e-6f) {
    u = std::abs(f.y) < 0.999f ? Vec3(0, 1, 0) : Vec3(0, 0, f.y > 0 ? -1.f : 1.f);
  }
  Vec3 r = glm::normalize(glm::cross(u, f));
  Vec3 realUp = glm::cross(f, r);
  glm::mat3 m(r, realUp, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, normalize(axis)); }

Quat euler(const Vec3& d) {
  Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 toEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Inverse of euler(): R = Ry * Rx * Rz.
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  // Pitch from atan2 of its sine and cosine stays accurate near +-90 degrees, where asin does not;
  // only a vertical forward folds the roll into the yaw. The bound balances the two errors: float noise
  // over cos x in the general branch against the ignored cos x in the folded one (~0.015 degrees each).
  float sx = -m[2][1];
  float cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
  float x = std::atan2(sx, cx);
  float y, z;
  if (cx > 2.5e-4f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.f);
    if (deg < 0) deg += 360.f;
    if (deg >= 360.f - 1e-4f) deg = 0;
    return deg;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

float angle(const Quat& a, const Quat& b) {
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  return d > 1.f - 1e-7f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

float angleBetween(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  float c = std::clamp(glm::dot(from, to) / denom, -1.f, 1.f);
  return std::acos(c) * kRad2Deg;
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  return glm::normalize(glm::slerp(a, b, t));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float total = angle(from, to);
  if (total < 1e-6f) return to;
  // A negative step turns away from `to`, at most to the opposite orientation.
  float t = std::clamp(maxDegrees, total - 180.f, total) / total;
  return glm::normalize(glm::slerp(from, to, t));
}

Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta) {
  float lc = glm::length(current), lt = glm::length(target);
  if (lc < kEpsilon || lt < kEpsilon) return moveTowards(current, target, maxMagnitudeDelta);
  Vec3 dc = current / lc, dt = target / lt;
  Vec3 axis = glm::cross(dc, dt);
  // atan2 keeps small angles exact where acos of a dot product near 1 does not.
  float ang = std::atan2(glm::length(axis), glm::dot(dc, dt));
  float newLen = moveTowards(lc, lt, maxMagnitudeDelta);
  if (ang < 1e-6f) return dt * newLen;
  // A negative step turns away from the target, at most to the opposite direction.
  float step = std::clamp(maxRadians, ang - glm::pi<float>(), ang);
  if (glm::length(axis) < 1e-6f) axis = std::abs(dc.y) < 0.99f ? glm::cross(dc, Vec3(0, 1, 0)) : Vec3(1, 0, 0);
  Vec3 dir = glm::angleAxis(step, glm::normalize(axis)) * dc;
  return glm::normalize(dir) * newLen;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistanceDelta || len < 1e-9f) return target;
  return current + d / len * maxDistanceDelta;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float inverseLerp(float a, float b, float v) { return a == b ? 0.f : clamp01((v - a) / (b - a)); }
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
  glm::mat3 m = glm::mat3_cast(r);
  Mat4 out(1.f);
  out[0] = Vec4(m[0] * s.x, 0);
  out[1] = Vec4(m[1] * s.y, 0);
  out[2] = Vec4(m[2] * s.z, 0);
  out[3] = Vec4(p, 1);
  return out;
}

}  // namespace math
}  // namespace engine

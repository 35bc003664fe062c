#pragma once
// The engine's math vocabulary: GLM vectors and quaternions plus the few helpers GLM lacks.
// Convention: +Y up, +Z forward, +X right; a positive yaw turns forward toward right.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  friend constexpr bool operator==(const Color&, const Color&) = default;
  static Color lerp(const Color& a, const Color& b, float t);
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace math {
constexpr float kEpsilon = 1e-5f;
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

inline Vec3 forward() { return {0, 0, 1}; }
inline Vec3 up() { return {0, 1, 0}; }
inline Vec3 right() { return {1, 0, 0}; }
inline Quat identity() { return Quat(1, 0, 0, 0); }

// Rotation whose forward (+Z) points along `forward`, with `up` as the up hint.
// A zero forward gives the identity; a forward parallel to up picks a stable fallback.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Euler angles in degrees, applied Z then X then Y (roll, pitch, yaw).
Quat euler(const Vec3& degrees);
Vec3 toEuler(const Quat& q);  // degrees in [0, 360)
Quat angleAxis(float degrees, const Vec3& axis);
float angle(const Quat& a, const Quat& b);           // degrees
float angleBetween(const Vec3& from, const Vec3& to);  // degrees, unsigned
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
float moveTowards(float current, float target, float maxDelta);
Quat slerp(const Quat& a, const Quat& b, float t);
float lerp(float a, float b, float t);
float inverseLerp(float a, float b, float v);
float clamp01(float v);
Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale);
float distance(const Vec3& a, const Vec3& b);
float length(const Vec3& v);
Vec3 normalize(const Vec3& v);  // zero stays zero
}  // namespace math

}  // namespace engine

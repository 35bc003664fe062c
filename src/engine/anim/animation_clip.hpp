#pragma once
// Animation clips: curves on the local pose of named child transforms, and timed events that call a
// named operation on the behaviours of the animated object.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine::anim {

enum class Channel : uint8_t {
  PosX, PosY, PosZ,
  RotX, RotY, RotZ, RotW,
  EulerX, EulerY, EulerZ,  // degrees
  ScaleX, ScaleY, ScaleZ,
  Count
};
constexpr int kChannelCount = static_cast<int>(Channel::Count);

// Property names as clip files write them ("localPosition.x", "localEulerAngles.y", ...); Count if unknown.
Channel channelFromName(std::string_view property);

struct ClipTrack {
  std::string path;  // child path from the animated object ("" is the object itself)
  std::array<AnimationCurve, kChannelCount> curves;
  uint16_t mask = 0;  // channels that have a curve
  bool has(Channel c) const { return (mask >> static_cast<int>(c)) & 1u; }
  void set(Channel c, AnimationCurve curve);
  // Overrides the animated channels of a local pose with their values at `time`.
  // (Inline: the animators' frame calls it for every track.)
  void sample(float time, Vec3& position, Quat& rotation, Vec3& scale, const Vec3& baseEuler) const;
  bool animatesEulerPartly() const {
    const int n = has(Channel::EulerX) + has(Channel::EulerY) + has(Channel::EulerZ);
    return n > 0 && n < 3;
  }
  // Channel groups of `mask`.
  static constexpr uint16_t kPosition = 0b111, kQuaternion = 0b1111 << 3, kEuler = 0b111 << 7, kScale = 0b111 << 10;
};

struct ClipEvent {
  float time = 0.f;
  std::string function;
  OpArg argument;
  mutable bool reportedMissing = false;  // "no behaviour has it" is logged once per clip event
};

class AnimationClip : public Asset {
 public:
  std::string name;
  float length = 1.f;
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;  // sorted by time, file order among equal times

  // Clip-local time of a state that has played for `stateTime` seconds.
  float localTime(double stateTime) const;
  // Times of the events that call `function`, in clip order (empty when none does).
  std::vector<float> eventTimes(std::string_view function) const;
  void sortEvents();
};

// Reads a clip from its file fields (the "AnimationClip" asset kind).
void readClip(AnimationClip& clip, const FieldReader& r);

inline void ClipTrack::sample(float t, Vec3& pos, Quat& rot, Vec3& scale, const Vec3& baseEuler) const {
  auto at = [&](Channel c) { return curves[static_cast<int>(c)].evaluate(t); };
  constexpr uint16_t kPos = kPosition, kRot = kQuaternion;
  if (mask & kPos) {
    if (has(Channel::PosX)) pos.x = at(Channel::PosX);
    if (has(Channel::PosY)) pos.y = at(Channel::PosY);
    if (has(Channel::PosZ)) pos.z = at(Channel::PosZ);
  }
  if (mask & kEuler) {
    Vec3 e = baseEuler;
    if (has(Channel::EulerX)) e.x = at(Channel::EulerX);
    if (has(Channel::EulerY)) e.y = at(Channel::EulerY);
    if (has(Channel::EulerZ)) e.z = at(Channel::EulerZ);
    rot = math::euler(e);
  } else if (mask & kRot) {
    Quat q = rot;
    if (has(Channel::RotX)) q.x = at(Channel::RotX);
    if (has(Channel::RotY)) q.y = at(Channel::RotY);
    if (has(Channel::RotZ)) q.z = at(Channel::RotZ);
    if (has(Channel::RotW)) q.w = at(Channel::RotW);
    const float len = glm::length(q);
    rot = len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
  }
  if (mask & kScale) {
    if (has(Channel::ScaleX)) scale.x = at(Channel::ScaleX);
    if (has(Channel::ScaleY)) scale.y = at(Channel::ScaleY);
    if (has(Channel::ScaleZ)) scale.z = at(Channel::ScaleZ);
  }
}

}  // namespace engine::anim

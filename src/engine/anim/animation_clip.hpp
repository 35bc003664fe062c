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

}  // namespace engine::anim

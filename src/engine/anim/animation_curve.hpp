#pragma once
// A curve of Hermite keys (value with in and out tangents), clamped outside its keys.
#include <string_view>
#include <vector>

namespace engine {
class FieldReader;
}

namespace engine::anim {

struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;
  float outTangent = 0.f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve constant(float t0, float t1, float value);
  static AnimationCurve linear(float t0, float v0, float t1, float v1);

  // Value at `time`: the first key's value before it, the last key's after it, 0 with no keys.
  float evaluate(float time) const;
  void addKey(const Keyframe& key);  // kept sorted by time
  const std::vector<Keyframe>& keys() const { return keys_; }
  size_t length() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<Keyframe> keys_;
};

// Reads a curve field: [[time, value, inTangent, outTangent], ...], a list of
// {"time", "value", "inTangent", "outTangent"} objects, or either under {"keys": ...}.
// An absent field leaves `out` as it is.
void readCurve(const FieldReader& reader, std::string_view key, AnimationCurve& out);

}  // namespace engine::anim

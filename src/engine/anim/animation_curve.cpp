/*
 * Evaluates and loads keyed curves. Keys stay sorted by time, through the constructor's sort and
 * addKey's insertion point, and evaluate depends on that for its binary search. Inside a segment
 * it blends the two values and their facing tangents with the cubic Hermite polynomials. readCurve
 * accepts several file shapes, converts each key with readKey and replaces the whole curve.
 */
#include "engine/anim/animation_curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"

namespace engine::anim {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0.f, 0.f}, {t1, value, 0.f, 0.f}});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time have no slope, so 0 avoids a division by zero; otherwise equal
  // tangents at both ends make the cubic a straight line.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void AnimationCurve::addKey(const Keyframe& key) {
  // upper_bound puts a key behind those with the same time, the order the constructor's stable
  // sort also keeps.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(it, key);
}

float AnimationCurve::evaluate(float t) const {
  const size_t n = keys_.size();
  if (n == 0) return 0.f;
  if (!(t > keys_.front().time)) return keys_.front().value;  // also NaN
  if (t >= keys_.back().time) return keys_.back().value;
  // First key after t; the segment is [i - 1, i].
  size_t lo = 0, hi = n - 1;
  // Holds keys_[lo].time <= t < keys_[hi].time throughout; the early returns above leave at least
  // two keys here.
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (keys_[mid].time <= t) lo = mid;
    else hi = mid;
  }
  const Keyframe& a = keys_[lo];
  const Keyframe& b = keys_[hi];
  const float dt = b.time - a.time;
  if (dt <= 0.f) return b.value;
  // An infinite tangent holds the value (a step).
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // s runs from 0 to 1 within the segment. Flat keys (0, 0) and (2, 10) at t 0.5 give s 0.25, h01
  // 0.15625 and the value 1.5625.
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2.f * s3 - 3.f * s2 + 1.f;
  const float h10 = s3 - 2.f * s2 + s;
  const float h01 = -2.f * s3 + 3.f * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the unit segment.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace {

Keyframe readKey(const FieldReader& e, const FieldReader& owner, std::string_view key) {
  Keyframe k;
  if (e.isArray()) {
    auto v = e.elements();
    if (v.size() < 2 || v.size() > 4) owner.fail(key, "a key needs [time, value, inTangent, outTangent]");
    for (auto& x : v)
      if (!x.isNumber()) owner.fail(key, "key entries must be numbers");
    k.time = v[0].asFloat();
    k.value = v[1].asFloat();
    if (v.size() > 2) k.inTangent = v[2].asFloat();
    if (v.size() > 3) k.outTangent = v[3].asFloat();
  } else if (e.isObject()) {
    e("time", k.time);
    e("value", k.value);
    e("inTangent", k.inTangent);
    e("outTangent", k.outTangent);
  } else {
    owner.fail(key, "a key must be an array or an object");
  }
  return k;
}

}  // namespace

void readCurve(const FieldReader& r, std::string_view key, AnimationCurve& out) {
  if (!r.has(key)) return;
  const auto& j = r.node()->j.at(std::string(key));
  if (j.is_null()) return;
  if (!j.is_object() && !j.is_array()) r.fail(key, "expected a curve (a list of keys)");
  std::vector<FieldReader> elems;
  if (j.is_object()) {
    FieldReader obj = r.child(key);
    // An object without keys clears the curve, unlike an absent or null field, which returned
    // above.
    if (!obj.has("keys")) {
      out = AnimationCurve();
      return;
    }
    elems = obj.array("keys");
  } else {
    elems = r.array(key);
  }
  std::vector<Keyframe> keys;
  keys.reserve(elems.size());
  for (auto& e : elems) keys.push_back(readKey(e, r, key));
  out = AnimationCurve(std::move(keys));
}

}  // namespace engine::anim

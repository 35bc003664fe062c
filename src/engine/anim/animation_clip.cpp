#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"

namespace engine::anim {

Channel channelFromName(std::string_view p) {
  static const std::pair<std::string_view, Channel> names[] = {
      {"localPosition.x", Channel::PosX},     {"localPosition.y", Channel::PosY},
      {"localPosition.z", Channel::PosZ},     {"localRotation.x", Channel::RotX},
      {"localRotation.y", Channel::RotY},     {"localRotation.z", Channel::RotZ},
      {"localRotation.w", Channel::RotW},     {"localEulerAngles.x", Channel::EulerX},
      {"localEulerAngles.y", Channel::EulerY}, {"localEulerAngles.z", Channel::EulerZ},
      {"localScale.x", Channel::ScaleX},      {"localScale.y", Channel::ScaleY},
      {"localScale.z", Channel::ScaleZ},
  };
  for (auto& [n, c] : names)
    if (n == p) return c;
  return Channel::Count;
}

void ClipTrack::set(Channel c, AnimationCurve curve) {
  curves[static_cast<int>(c)] = std::move(curve);
  mask |= uint16_t(1u << static_cast<int>(c));
}

void ClipTrack::sample(float t, Vec3& pos, Quat& rot, Vec3& scale, const Vec3& baseEuler) const {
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

std::vector<float> AnimationClip::eventTimes(std::string_view function) const {
  std::vector<float> out;
  for (const ClipEvent& e : events)
    if (e.function == function) out.push_back(e.time);
  return out;
}

float AnimationClip::localTime(double stateTime) const {
  if (length <= 0.f) return 0.f;
  if (!loop) return static_cast<float>(std::min<double>(stateTime, length));
  return static_cast<float>(std::fmod(stateTime, double(length)));
}

void AnimationClip::sortEvents() {
  std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

void readClip(AnimationClip& clip, const FieldReader& r) {
  r("name", clip.name);
  r("length", clip.length);
  r("loop", clip.loop);
  if (!(clip.length >= 0.f)) r.fail("length", "must not be negative");
  clip.tracks.clear();
  for (const FieldReader& e : r.array("curves")) {
    std::string path, property;
    e("path", path);
    e("property", property);
    const Channel ch = channelFromName(property);
    if (ch == Channel::Count) e.fail("property", "unknown animated property '" + property + "'");
    AnimationCurve curve;
    readCurve(e, "keys", curve);
    auto it = std::find_if(clip.tracks.begin(), clip.tracks.end(), [&](const ClipTrack& t) { return t.path == path; });
    if (it == clip.tracks.end()) {
      clip.tracks.emplace_back();
      it = clip.tracks.end() - 1;
      it->path = path;
    }
    it->set(ch, std::move(curve));
  }
  clip.events.clear();
  for (const FieldReader& e : r.array("events")) {
    ClipEvent ev;
    e("time", ev.time);
    e("function", ev.function);
    if (ev.function.empty()) e.fail("function", "an event needs the name of the operation it calls");
    const auto& j = e.node()->j;
    if (j.contains("int")) {
      int v = 0;
      e("int", v);
      ev.argument = v;
    } else if (j.contains("float")) {
      float v = 0;
      e("float", v);
      ev.argument = v;
    } else if (j.contains("string")) {
      std::string v;
      e("string", v);
      ev.argument = v;
    } else if (j.contains("bool")) {
      bool v = false;
      e("bool", v);
      ev.argument = v;
    }
    clip.events.push_back(std::move(ev));
  }
  clip.sortEvents();
}

}  // namespace engine::anim

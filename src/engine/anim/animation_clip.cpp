/*
 * Loads clips and answers time questions about them. readClip gathers curve entries by child path
 * into tracks, each with one curve slot per channel and a mask of the filled ones, then reads the
 * events and sorts them. channelFromName maps property names to those slots, and localTime turns a
 * state's running time into the time its curves are sampled at.
 */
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
  // Count doubles as the unknown mark; it is no valid index into a track's curves.
  return Channel::Count;
}

void ClipTrack::set(Channel c, AnimationCurve curve) {
  curves[static_cast<int>(c)] = std::move(curve);
  // Bit n stands for channel n: EulerX is 7, so it sets 128, the lowest bit of kEuler.
  mask |= uint16_t(1u << static_cast<int>(c));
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
  // 2.5 seconds into a clip of length 1 give 0.5, and an exact multiple of the length gives 0.
  return static_cast<float>(std::fmod(stateTime, double(length)));
}

void AnimationClip::sortEvents() {
  std::stable_sort(events.begin(), events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

void readClip(AnimationClip& clip, const FieldReader& r) {
  r("name", clip.name);
  r("length", clip.length);
  r("loop", clip.loop);
  // Written as a negation so that NaN is refused too.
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
    // Entries with the same path share a track: the x and y positions of one child end as one
    // track with mask 3.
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
    // One argument at most is taken, tried in the order int, float, string, bool.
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
  // Animator::fireDue takes the earliest and latest event from the two ends of this list.
  clip.sortEvents();
}

}  // namespace engine::anim

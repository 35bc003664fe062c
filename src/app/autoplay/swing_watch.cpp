#include "app/autoplay/swing_watch.hpp"

#include <string>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"

namespace app::autoplay {

namespace {
// The first time of `event` in the clip after `after`; negative when there is none.
float NextEventTime(const engine::anim::AnimationClip& clip, const char* event, float after) {
  for (float t : clip.eventTimes(event))
    if (t > after) return t;
  return -1.f;
}
}  // namespace

SwingWatch::SwingWatch() {
  _subscription = engine::anim::Animator::anyEventFired().subscribe(
      [this](const engine::anim::FiredClipEvent& e) { OnEvent(e); });
}

SwingWatch::~SwingWatch() {
  if (engine::Engine::exists()) engine::anim::Animator::anyEventFired().unsubscribe(_subscription);
}

void SwingWatch::OnEvent(const engine::anim::FiredClipEvent& e) {
  if (e.name == WIND_UP) {
    const float blow = NextEventTime(e.clip, BLOW, e.clipTime);
    if (blow < 0.f) return;  // a wind-up with no blow after it threatens nothing
    Swing s;
    s.animator = &e.animator;
    s.clip = &e.clip;
    s.holdEnd = NextEventTime(e.clip, HOLD_END, e.clipTime);
    if (s.holdEnd > blow) s.holdEnd = -1.f;
    s.blow = blow;
    s.pace = e.speed;
    s.windUpFrame = _frame;
    _swing = s;
    ++_serial;
    return;
  }
  if (e.name == BLOW && _swing && _swing->animator.get() == &e.animator && !_swing->landedAt)
    _swing->landedAt = engine::Time::time();
}

std::optional<double> SwingWatch::SecondsToBlow(double now) {
  if (!_swing) return std::nullopt;
  Swing& s = *_swing;
  if (s.landedAt) {
    const double since = now - *s.landedAt;
    if (since > BLOW_MEMORY) {
      _swing.reset();
      return std::nullopt;
    }
    return -since;
  }
  if (_frame < s.windUpFrame + PACE_SEEN_AFTER_FRAMES) return std::nullopt;
  engine::anim::Animator* animator = s.animator.get();
  // The enemy went, or turned to another clip (staggered, hurt, dead): no blow is coming.
  if (!animator || !animator->enabled() || animator->currentClip() != s.clip || animator->isInTransition()) {
    if (!animator || animator->currentClip() != s.clip) _swing.reset();
    return std::nullopt;
  }
  const double c = animator->currentClipTime();
  const double pace = animator->playbackSpeed();
  const double after = s.pace > 0.f ? s.pace : pace;
  if (pace <= 0.0 || after <= 0.0) return std::nullopt;  // frozen: nothing to judge by
  if (s.holdEnd >= 0.f && c < s.holdEnd) return (s.holdEnd - c) / pace + (s.blow - s.holdEnd) / after;
  return (s.blow - c) / after;
}

}  // namespace app::autoplay

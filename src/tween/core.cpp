/*
 * Runs the clock of a single tween through delay, start, loops, completion and kill, and writes
 * each value through applyAt. advance moves a top-level tween by a time step, while gotoLocal
 * places a nested one at its parent's time; both go through begin, which reads the start values
 * before the first write. Callbacks may kill or pause the tween, so active is tested again after
 * them wherever work remains. kill ends by handing the tween to the Manager.
 */
#include "tween/core.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/log.hpp"
#include "tween/manager.hpp"
#include "tween/tweener.hpp"

namespace tween::detail {

void warn(std::string_view message) { engine::log::warning(message); }

Core::Core(Kind k) : easeFn(easeFunction(kDefaultEase)), kind(k) {}
Core::~Core() = default;

bool Core::targetGone() const { return linked && ext && ext->link.expired(); }

float Core::eased(int loop, float pos) const {
  float t = duration > 0.f ? pos / duration : 1.f;
  t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
  // Odd yoyo loops run backwards: a quarter into loop 1 gives t = 0.75. The flip precedes the
  // ease, so the way back mirrors the way out.
  if (loopType == LoopType::Yoyo && (loop & 1)) t = 1.f - t;
  return easeFn(t, easeA, easeP);
}

// Zero loops count as one. Delay 0.5, duration 2 and 3 loops give 6.5.
float Core::span() const { return delay + duration * static_cast<float>(loops < 0 ? 1 : std::max(loops, 1)); }

Core::Extras& Core::extras() {
  if (!ext) ext = std::make_unique<Extras>();
  return *ext;
}

Callbacks& Core::callbacks() { return extras().cb; }

// Exceptions stop here and are logged, so one bad callback can't break off the update.
void Core::fire(std::function<void()> Callbacks::*which) {
  if (!ext || !(ext->cb.*which)) return;
  auto f = ext->cb.*which;  // the callback may replace itself
  try {
    f();
  } catch (const std::exception& e) {
    engine::log::error(std::string("[tween] A tween callback threw: ") + e.what());
  } catch (...) {
    engine::log::error("[tween] A tween callback threw an unknown exception");
  }
}

void Core::applyAny(int loop, float pos) {
  if (kind == Kind::Float)
    static_cast<FloatTweener*>(this)->FloatTweener::applyAt(loop, pos);
  else
    applyAt(loop, pos);
}

bool Core::qualifiesForFastPath() const {
  return kind == Kind::Float && active && playing && !nested && !unscaled && startFired && delayDone && !linked &&
         !hasOnUpdate && !complete && loopType == LoopType::Restart && timeScale == 1.f && std::isnan(easeA) &&
         std::isnan(easeP);
}

void Core::resetToStart() {
  if (started) applyAt(0, 0.f);
}

bool Core::makeFrom(bool) { return false; }

bool Core::begin() {
  if (targetGone()) {
    kill(false);
    return false;
  }
  if (!started) {
    // rewind leaves both started and startFired set, so a replay neither reads the start values
    // again nor repeats onStart.
    started = true;
    readStart();
  }
  if (!startFired) {
    startFired = true;
    fire(&Callbacks::onStart);
  }
  return active;
}

void Core::finish() {
  // Set before the callback, so a completeNow from inside onComplete returns at once.
  complete = true;
  fire(&Callbacks::onComplete);
  if (!active) return;
  if (autoKill)
    kill(false);
  else
    playing = false;
}

void Core::advance(float dt) {
  if (!delayDone) {
    delayElapsed += dt;
    if (delayElapsed < delay - kTimeEpsilon) return;
    // Time beyond the delay goes into the first loop: delay 0.5, 0.4 elapsed and a step of 0.3
    // leave dt = 0.2.
    dt = std::max(0.f, delayElapsed - delay);
    delayElapsed = delay;
    delayDone = true;
    // Reached, for example, after rewind(false) on a tween that had not begun.
    if (!begin()) return;
  } else if (!startFired) {
    if (!begin()) return;
  }
  if (linked && targetGone()) {
    kill(false);
    return;
  }
  position += dt;
  const int maxWraps = duration <= kTimeEpsilon ? 1 : kMaxLoopsPerUpdate;
  int wraps = 0;
  while (position >= duration - kTimeEpsilon) {
    // A zero duration ends at once, even for an endless tween.
    if (duration <= 0.f || (loops >= 0 && completedLoops + 1 >= std::max(loops, 1))) {
      completedLoops = lastLoop();
      position = duration;
      applyAny(completedLoops, duration);
      fire(&Callbacks::onUpdate);
      if (!active) return;
      finish();
      return;
    }
    // With duration 1, position 2.5 wraps twice to 0.5. The max is needed because the epsilon lets
    // a loop end slightly early.
    position = std::max(0.f, position - duration);
    if (completedLoops < std::numeric_limits<int>::max()) ++completedLoops;
    fire(&Callbacks::onStepComplete);
    if (!active || !playing) return;
    if (++wraps >= maxWraps) {
      // The rest of the step is dropped; the tween stays inside its new loop.
      if (position >= duration - kTimeEpsilon) position = 0.f;
      break;
    }
  }
  applyAny(completedLoops, position);
  if (hasOnUpdate) fire(&Callbacks::onUpdate);
}

void Core::gotoLocal(float t) {
  if (!active || targetGone()) return;
  if (t + kTimeEpsilon < delay) {
    // Start values are written back only if they were read; otherwise the target was never
    // touched.
    if (started) applyAt(0, 0.f);
    complete = false;
    return;
  }
  delayDone = true;
  if (!begin()) return;
  float local = std::max(0.f, t - delay);
  int count = loops < 0 ? 1 : std::max(loops, 1);
  float full = duration * static_cast<float>(count);
  if (duration <= 0.f || local >= full - kTimeEpsilon) {
    completedLoops = count - 1;
    position = duration;
    applyAt(completedLoops, duration);
    fire(&Callbacks::onUpdate);
    // onComplete fires on arrival at the end, not on each further call there. finish is not used,
    // so the nested tween stays alive for its sequence to move back.
    if (!complete) {
      complete = true;
      fire(&Callbacks::onComplete);
    }
    return;
  }
  complete = false;
  // 2.5 s into 3 loops of 1 s gives loop 2 at 0.5; the cap guards against rounding past the last
  // loop.
  completedLoops = static_cast<int>(std::min(static_cast<double>(local) / duration, static_cast<double>(count - 1)));
  position = local - duration * static_cast<float>(completedLoops);
  applyAt(completedLoops, position);
  fire(&Callbacks::onUpdate);
}

void Core::gotoTime(float t, bool andPlay) {
  if (!active) return;
  if (!delayDone) {
    delayDone = true;
    delayElapsed = delay;
  }
  if (!begin()) return;
  t = std::max(0.f, t);
  bool endless = loops < 0;
  float full = endless ? std::numeric_limits<float>::infinity() : duration * static_cast<float>(std::max(loops, 1));
  if (duration <= 0.f || t >= full - kTimeEpsilon) {
    completedLoops = lastLoop();
    position = duration;
    applyAt(completedLoops, duration);
    if (!complete) finish();
    return;
  }
  complete = false;
  double whole = std::floor(static_cast<double>(t) / duration);
  // Capped before the cast, because converting an out-of-range double to int is undefined.
  completedLoops = static_cast<int>(std::min(whole, static_cast<double>(std::numeric_limits<int>::max() - 1)));
  position = std::clamp(t - duration * static_cast<float>(completedLoops), 0.f, duration);
  applyAt(completedLoops, position);
  playing = andPlay;
}

void Core::completeNow() {
  if (!active || complete) return;
  if (!delayDone) {
    delayDone = true;
    delayElapsed = delay;
  }
  if (!begin()) return;
  // An endless tween jumps to the end of its current loop.
  completedLoops = lastLoop();
  position = duration;
  applyAt(completedLoops, duration);
  finish();
}

void Core::kill(bool completeFirst) {
  if (!active) return;
  if (completeFirst && !complete) {
    completeNow();
    // With autoKill on, finish has already killed the tween; going on would fire onKill twice.
    if (!active) return;
  }
  // Cleared first, so a kill from inside onKill does nothing.
  active = false;
  playing = false;
  fast = false;
  killChildren();
  fire(&Callbacks::onKill);
  Manager::get().retire(this);
}

void Core::rewind(bool includeDelay) {
  if (!active) return;
  resetToStart();
  completedLoops = 0;
  position = 0.f;
  complete = false;
  playing = false;
  if (includeDelay) {
    delayDone = false;
    delayElapsed = 0.f;
  } else {
    delayDone = true;
    delayElapsed = delay;
  }
}

}  // namespace tween::detail

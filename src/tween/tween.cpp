/*
 * Implements the tween handle, which holds a slot and generation and looks the tween up on each
 * call. Setters and controls go through core(), so on a dead tween they do nothing; queries go
 * through peek() and return a fallback. Playback controls also refuse a tween that a sequence
 * drives, while the setters still accept it. The free functions at the end go through
 * Manager::instance(), which registers with the current engine on the way.
 */
#include "tween/tween.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/object.hpp"
#include "tween/manager.hpp"
#include "tween/sequence.hpp"

namespace tween {

using detail::Core;
using detail::Manager;

Core* Tween::core() const {
  Core* c = Manager::get().resolve(slot_, gen_);
  if (!c || !c->active) return nullptr;
  // Manager::update tests again after the next general step whether the tween may return to the
  // fast path.
  c->fast = false;  // anything done through a handle sends the tween back to the general path
  return c;
}

// The tween must be adopted first, since adopting assigns the slot read here. Null gives a default
// handle.
Tween Tween::wrap(Core* c) {
  Tween t;
  if (c) {
    t.slot_ = c->slot;
    t.gen_ = Manager::get().generationOf(c->slot);
  }
  return t;
}

namespace {
// A dead tween is ignored silently; only a nested one gives a warning.
Core* controllable(const Tween& t, const char* what) {
  Core* c = t.core();
  if (c && c->nested) {
    detail::warn(std::string("[tween] ") + what + " ignored: the tween is driven by its sequence");
    return nullptr;
  }
  return c;
}
}  // namespace

Tween& Tween::setEase(Ease ease) { return setEase(ease, kUnsetParam, kUnsetParam); }
Tween& Tween::setEase(Ease ease, float a) { return setEase(ease, a, kUnsetParam); }
Tween& Tween::setEase(Ease ease, float a, float p) {
  if (Core* c = core()) {
    Ease e = ease;
    // Unset depends on the kind: a sequence keeps its timeline even, other tweens get the default
    // ease.
    if (e == Ease::Unset) e = c->kind == detail::Kind::Sequence ? Ease::Linear : kDefaultEase;
    c->easeFn = easeFunction(e);
    c->easeA = a;
    c->easeP = p;
  }
  return *this;
}

Tween& Tween::setDelay(float seconds) {
  if (Core* c = core()) c->delay = std::max(0.f, seconds);
  return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
  if (Core* c = core()) {
    // Any negative count becomes -1, endless, and 0 becomes 1: -5 gives -1, 0 gives 1, 3 stays 3.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
  }
  return *this;
}

Tween& Tween::setRelative(bool relative) {
  if (Core* c = core()) c->relative = relative;
  return *this;
}

Tween& Tween::from(bool relative) {
  if (Core* c = core()) {
    // Ignored without a warning once the tween has started, and makeFrom is not run when the
    // target is gone.
    if (c->startFired || c->targetGone()) return *this;
    if (!c->makeFrom(relative)) detail::warn("[tween] This kind of tween can't play from its end value");
  }
  return *this;
}

// The manager only compares this address to find tweens, so it must be the same pointer later
// passed to kill or isTweening.
Tween& Tween::setTarget(const void* target) {
  if (Core* c = core()) c->extras().target = target;
  return *this;
}

Tween& Tween::linkTo(const engine::Object& object) { return linkTo(object.lifetime()); }
Tween& Tween::linkTo(const engine::Component& component) { return linkTo(component.lifetime()); }
// A weak pointer doesn't keep the object alive. The flag is needed because an empty weak pointer
// reads as expired too, just like the link of a destroyed object.
Tween& Tween::linkTo(std::weak_ptr<engine::LifeToken> lifetime) {
  if (Core* c = core()) {
    c->extras().link = std::move(lifetime);
    c->linked = true;
  }
  return *this;
}

Tween& Tween::setTimeScale(float scale) {
  // At scale 0 the tween stands still but still counts as playing.
  if (Core* c = core()) c->timeScale = std::max(0.f, scale);
  return *this;
}

Tween& Tween::setUpdate(bool unscaledTime) {
  if (Core* c = core()) c->unscaled = unscaledTime;
  return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
  if (Core* c = core()) c->autoKill = autoKill;
  return *this;
}

// Setting a callback replaces the earlier one of that kind; they don't add up.
Tween& Tween::onStart(std::function<void()> f) {
  if (Core* c = core()) c->callbacks().onStart = std::move(f);
  return *this;
}
Tween& Tween::onUpdate(std::function<void()> f) {
  if (Core* c = core()) {
    // Read before the move, which leaves `f` in an unspecified state. An empty function switches
    // the flag off again.
    c->hasOnUpdate = static_cast<bool>(f);
    c->callbacks().onUpdate = std::move(f);
  }
  return *this;
}
Tween& Tween::onStepComplete(std::function<void()> f) {
  if (Core* c = core()) c->callbacks().onStepComplete = std::move(f);
  return *this;
}
Tween& Tween::onComplete(std::function<void()> f) {
  if (Core* c = core()) c->callbacks().onComplete = std::move(f);
  return *this;
}
Tween& Tween::onKill(std::function<void()> f) {
  if (Core* c = core()) c->callbacks().onKill = std::move(f);
  return *this;
}

void Tween::pause() {
  if (Core* c = controllable(*this, "pause")) c->playing = false;
}
void Tween::play() {
  if (Core* c = controllable(*this, "play"))
    if (!c->complete) c->playing = true;
}
void Tween::complete() {
  if (Core* c = controllable(*this, "complete")) c->completeNow();
}
void Tween::kill(bool complete) {
  if (Core* c = controllable(*this, "kill")) c->kill(complete);
}
void Tween::goTo(float seconds, bool andPlay) {
  if (Core* c = controllable(*this, "goTo")) c->gotoTime(seconds, andPlay);
}
void Tween::rewind(bool includeDelay) {
  if (Core* c = controllable(*this, "rewind")) c->rewind(includeDelay);
}
// Unlike play, accepts a completed tween as long as it is still active, and also resumes a paused
// one.
void Tween::restart(bool includeDelay) {
  if (Core* c = controllable(*this, "restart")) {
    c->rewind(includeDelay);
    c->playing = true;
  }
}

// Same lookup as core() but leaves the fast flag set, so asking for state each frame doesn't slow
// the tween down.
const Core* Tween::peek() const {
  const Core* c = Manager::get().resolve(slot_, gen_);
  return c && c->active ? c : nullptr;
}

namespace {
// Queries read without sending the tween off its per-frame fast path.
template <class F>
auto query(const Tween& t, F f, decltype(f(std::declval<const Core&>())) fallback) {
  // The fallback takes the type that `f` returns, so the nullptr given by target() becomes a const
  // void*.
  const Core* c = t.peek();
  return c ? f(*c) : fallback;
}
}  // namespace

bool Tween::isActive() const { return peek() != nullptr; }
bool Tween::isPlaying() const { return query(*this, [](const Core& c) { return c.playing && !c.complete; }, false); }
bool Tween::isComplete() const { return query(*this, [](const Core& c) { return c.complete; }, false); }
bool Tween::isNested() const { return query(*this, [](const Core& c) { return c.nested; }, false); }
// Example: duration 2, three loops done and position 0.5 give 6.5 with loops, 0.5 without.
float Tween::elapsed(bool includeLoops) const {
  return query(
      *this,
      [includeLoops](const Core& c) {
        return includeLoops ? c.duration * static_cast<float>(c.completedLoops) + c.position : c.position;
      },
      0.f);
}
// With loops, 2 s played three times gives 6, and an endless tween gives infinity. The delay is
// not included.
float Tween::duration(bool includeLoops) const {
  return query(
      *this,
      [includeLoops](const Core& c) {
        if (!includeLoops) return c.duration;
        if (c.loops < 0) return std::numeric_limits<float>::infinity();
        return c.duration * static_cast<float>(std::max(c.loops, 1));
      },
      0.f);
}
float Tween::delay() const { return query(*this, [](const Core& c) { return c.delay; }, 0.f); }
int Tween::loops() const { return query(*this, [](const Core& c) { return c.loops; }, 0); }
int Tween::completedLoops() const { return query(*this, [](const Core& c) { return c.completedLoops; }, 0); }
float Tween::timeScale() const { return query(*this, [](const Core& c) { return c.timeScale; }, 0.f); }
const void* Tween::target() const { return query(*this, [](const Core& c) { return c.target(); }, nullptr); }

// Adopts before wrapping, as the handle needs the slot. `apply` is given the eased progress and
// the loop number.
Tween custom(std::function<void()> begin, std::function<void(float, int)> apply, float duration) {
  auto* t = new detail::CustomTweener(std::move(begin), std::move(apply), duration);
  Manager::instance().adopt(t);
  return Tween::wrap(t);
}

int kill(const void* target, bool complete) { return Manager::instance().killTarget(target, complete); }
int killAll(bool complete) { return Manager::instance().killAll(complete); }
bool isTweening(const void* target) { return Manager::instance().isTweening(target); }
size_t activeCount() { return Manager::instance().activeCount(); }
// Fetching the instance is enough to register the update; doing so again in the same engine
// changes nothing.
void install() { Manager::instance(); }

}  // namespace tween

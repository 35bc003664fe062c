/*
 * Plays animator controllers: in the loop's animate phase updateAnimators steps the enabled
 * animators listed in a per-engine AnimSystem. An update picks a transition, advances the state
 * times, fires the clip events crossed and writes the pose to the child transforms. During a
 * transition cur_ goes out and next_ comes in, until next_ is moved into cur_. Event handlers may
 * play states, swap the controller or disable the animator mid-step, so serial_ is raised as
 * states change and the event walk stops when it sees a new value. setController must come first,
 * since it builds the parameter values.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace engine::anim {
namespace {

// Bounds how many loops are searched for events in one step, so a huge time step over a tiny clip
// cannot stall the frame.
constexpr long kMaxLoopsPerFrame = 1000;

// The animators of the current engine, stepped at the animate phase.
struct AnimSystem {
  Engine* engine = nullptr;
  int loopId = 0;
  int shutdownSub = 0;
  std::vector<Animator*> animators;  // null slots are removals made while stepping
  bool stepping = false;
  ClipEventObserver anyEventFired;
  // During a walk the slot is only nulled, because erasing would shift the entries that the index
  // in updateAnimators still has to visit.
  void remove(Animator* a) {
    auto it = std::find(animators.begin(), animators.end(), a);
    if (it == animators.end()) return;
    if (stepping) *it = nullptr;
    else animators.erase(it);
  }
  ~AnimSystem() {
    engine->loop().remove(loopId);
    engine->shuttingDown.unsubscribe(shutdownSub);
  }
};

std::unique_ptr<AnimSystem>& slot() {
  static std::unique_ptr<AnimSystem> s;
  return s;
}

// Lookup that never creates a system: the destructor and onDisable use it, so tearing down an
// animator without a current engine builds nothing.
AnimSystem* existing() {
  auto& s = slot();
  if (!s || !Engine::exists() || s->engine != &Engine::current()) return nullptr;
  return s.get();
}

AnimSystem& system() {
  auto& s = slot();
  // A system built for an earlier engine is dropped before a new one hooks into the current loop.
  if (!s || s->engine != &Engine::current()) {
    s.reset();
    auto sys = std::make_unique<AnimSystem>();
    Engine& e = Engine::current();
    sys->engine = &e;
    sys->loopId = e.loop().add(Phase::Animate, kAnimatorUpdateOrder, [] { updateAnimators(Time::deltaTime()); },
                               "animators");
    sys->shutdownSub = e.shuttingDown.subscribe([] { slot().reset(); });
    s = std::move(sys);
  }
  return *s;
}

}  // namespace

void updateAnimators(float dt) {
  AnimSystem* sys = existing();
  if (!sys) return;
  // Events may enable or disable animators: removals leave null slots until the walk ends,
  // animators enabled meanwhile start next frame.
  sys->stepping = true;
  const size_t n = sys->animators.size();
  // Animators lie apart on the heap: each one's lines are asked for a few animators ahead.
  constexpr size_t kAhead = 8;
  // A reference to the vector, not to its storage, as onEnable may push and reallocate it during
  // the walk.
  auto& list = sys->animators;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n)
      if (const char* next = reinterpret_cast<const char*>(list[i + kAhead]))
        for (int line = 0; line < 4; ++line) __builtin_prefetch(next + 64 * line);
    Animator* a = list[i];
    if (a && a->isActiveAndEnabled()) a->update(dt);
  }
  sys->stepping = false;
  std::erase(sys->animators, nullptr);
}

// A copy takes the controller, speed and parameter values but not the playback or the
// registration: it starts its default state afresh once enabled.
Animator::Animator(const Animator& o) : Component(o), controller_(o.controller_), speed(o.speed), values_(o.values_) {}

void Animator::Playing::addTarget(Transform* t) {
  if (targets.size() < kNearTargets) near[targets.size()] = t;
  // A null target is stored too, which keeps target i matched to track i of the clip.
  targets.push_back({t, t ? t->object().lifetime() : std::weak_ptr<LifeToken>()});
}

void Animator::Playing::clearTargets() {
  targets.clear();
  std::fill(std::begin(near), std::end(near), nullptr);
}

void Animator::Playing::dropEndedTargetsNow(uint64_t ended) {
  for (size_t i = 0; i < targets.size(); ++i) {
    Target& t = targets[i];
    // The life token expires with the object, so a destroyed child is forgotten before its pointer
    // is used again; the slot stays, and later tracks keep their index.
    if (!t.transform || !t.life.expired()) continue;
    t.transform = nullptr;
    if (i < kNearTargets) near[i] = nullptr;
  }
  targetsCheckedAt = ended;
}

Animator::~Animator() {
  if (AnimSystem* s = existing()) s->remove(this);
}

void Animator::onEnable() {
  auto& list = system().animators;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  cur_ = Playing();  // the default state plays again, as on a fresh object
  next_ = Playing();
  inTransition_ = false;
}

void Animator::onDisable() {
  if (AnimSystem* s = existing()) s->remove(this);
}

void Animator::setController(std::shared_ptr<AnimatorController> c) {
  controller_ = std::move(c);
  // values_ is rebuilt in the order of the controller's parameters, because conditions index both
  // lists with one number.
  values_.clear();
  if (controller_)
    for (const ParamDef& p : controller_->parameters) {
      Value v;
      v.f = p.defaultFloat;
      v.id = p.id;
      v.type = p.type;
      // Bool and Trigger share the integer field as 0 or 1; a trigger starts at 0, and a float
      // leaves the field at 0.
      v.i = p.type == ParamType::Int ? p.defaultInt : (p.type == ParamType::Bool ? int(p.defaultBool) : 0);
      values_.push_back(v);
    }
  cur_ = Playing();
  next_ = Playing();
  inTransition_ = false;
  ++serial_;
}

// ---- parameters ----

Animator::Value* Animator::value(int id, ParamType type, const char* setter) {
  const int i = indexOf(id);
  // One warning per id for this animator, since a setter called every frame would otherwise flood
  // the log.
  auto warnOnce = [&](const std::string& what) {
    if (std::find(missingWarned_.begin(), missingWarned_.end(), id) != missingWarned_.end()) return;
    missingWarned_.push_back(id);
    log::warning("[Animator] " + std::string(setter) + " on '" + (attached() ? object().name() : "") + "': " + what);
  };
  if (i < 0) {
    warnOnce("no parameter with id " + std::to_string(id));
    return nullptr;
  }
  const ParamType t = values_[i].type;
  // Bool and Trigger are interchangeable for the setters, as both live in the integer field:
  // setBool may raise a trigger.
  const bool boolish = (t == ParamType::Bool || t == ParamType::Trigger) &&
                       (type == ParamType::Bool || type == ParamType::Trigger);
  if (t != type && !boolish) {
    warnOnce("parameter '" + controller_->parameters[i].name + "' is of another type");
    return nullptr;
  }
  return &values_[i];
}

const Animator::Value* Animator::value(int id) const {
  const int i = indexOf(id);
  return i < 0 ? nullptr : &values_[i];
}

void Animator::setFloat(int id, float v) {
  if (Value* p = value(id, ParamType::Float, "setFloat")) p->f = v;
}
void Animator::setInteger(int id, int v) {
  if (Value* p = value(id, ParamType::Int, "setInteger")) p->i = v;
}
void Animator::setBool(int id, bool v) {
  if (Value* p = value(id, ParamType::Bool, "setBool")) p->i = v;
}
void Animator::setTrigger(int id) {
  if (Value* p = value(id, ParamType::Trigger, "setTrigger")) p->i = 1;
}
void Animator::resetTrigger(int id) {
  if (Value* p = value(id, ParamType::Trigger, "resetTrigger")) p->i = 0;
}
float Animator::getFloat(int id) const {
  const Value* v = value(id);
  return v ? v->f : 0.f;
}
int Animator::getInteger(int id) const {
  const Value* v = value(id);
  return v ? v->i : 0;
}
bool Animator::getBool(int id) const {
  const Value* v = value(id);
  return v && v->i != 0;
}
bool Animator::hasParameter(int id) const { return value(id) != nullptr; }

// ---- states ----

std::string Animator::currentStateName() const {
  return controller_ && cur_.state >= 0 ? controller_->states[cur_.state].name : std::string();
}

std::string Animator::nextStateName() const {
  return controller_ && inTransition_ ? controller_->states[next_.state].name : std::string();
}

float Animator::normalizedTime() const {
  if (!controller_ || cur_.state < 0) return 0.f;
  // Not wrapped at the loop: 2.5 means halfway through the third pass.
  return static_cast<float>(cur_.time / clipLength(cur_));
}


void Animator::enter(Playing& p, int state, double time) {
  p.state = state;
  p.time = time;
  p.loopBase = 0;
  // Marks that the start time has not been stepped over yet, so an event or exit exactly at the
  // start still counts, once.
  p.fresh = true;
  p.clearTargets();
  p.targetsCheckedAt = LifeToken::ended();
  const auto& clip = controller_->states[state].clip;
  if (!clip) return;
  for (const ClipTrack& track : clip->tracks)
    p.addTarget(track.path.empty() ? &transform() : transform().find(track.path));
}

bool Animator::play(std::string_view state, float normalizedTime) {
  const int i = controller_ ? controller_->findState(state) : -1;
  if (i < 0) {
    log::warning("[Animator] '" + (attached() ? object().name() : "") + "' has no state '" + std::string(state) + "'");
    return false;
  }
  inTransition_ = false;
  enter(cur_, i, 0);
  // Set after enter, since the length is that of the new state: 0.25 of a clip of 2 seconds starts
  // at 0.5.
  cur_.time = double(normalizedTime) * clipLength(cur_);
  ++serial_;
  return true;
}

bool Animator::conditionsHold(const TransitionDef& t) const {
  // All conditions must hold, so a transition with none is always ready.
  for (const Condition& c : t.conditions) {
    const ParamDef& p = controller_->parameters[c.parameter];
    const Value& v = values_[c.parameter];
    const double x = p.type == ParamType::Float ? double(v.f) : double(v.i);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.i != 0; break;
      case ConditionMode::IfNot: ok = v.i == 0; break;
      case ConditionMode::Equals: ok = x == double(c.threshold); break;
      case ConditionMode::NotEquals: ok = x != double(c.threshold); break;
      case ConditionMode::Greater: ok = x > double(c.threshold); break;
      case ConditionMode::Less: ok = x < double(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Triggers are spent only when their transition starts, so one raised during a blend waits for its
// end.
void Animator::consumeTriggers(const TransitionDef& t) {
  for (const Condition& c : t.conditions)
    if (controller_->parameters[c.parameter].type == ParamType::Trigger) values_[c.parameter].i = 0;
}

void Animator::startTransition(const TransitionDef& t) {
  consumeTriggers(t);
  enter(next_, t.to, 0);
  inTransition_ = true;
  transElapsed_ = 0;
  transDuration_ = t.duration;
  ++serial_;  // the outgoing clip fires no more events
}

void Animator::advanceTransition(double dt) {
  cur_.time += dt * stateSpeed(cur_);
  // The interval is saved first, as next_ is emptied when the blend completes below, yet its
  // events still have to fire.
  const double from = next_.time, to = from + dt * stateSpeed(next_);
  const bool inclusive = next_.fresh;
  next_.time = to;
  next_.fresh = false;
  transElapsed_ += dt;
  // A duration of 0 completes in the same step, so no blended pose is written.
  if (transElapsed_ >= transDuration_) {
    cur_ = std::move(next_);
    next_ = Playing();
    inTransition_ = false;
    ++serial_;
    fireEvents(cur_, from, to, inclusive);
    return;
  }
  fireEvents(next_, from, to, inclusive);
}

// Finds the exit that comes first between t0 and t1, not the first listed; on a tie the earlier
// entry stays. crossing is set only when the result is not -1.
int Animator::findExitTransition(double t0, double t1, bool fresh, double& crossing) const {
  if (controller_->transitions.empty()) return -1;
  int best = -1;
  const double len = clipLength(cur_);
  const auto& clip = controller_->states[cur_.state].clip;
  const bool loops = clip && clip->loop;
  for (size_t i = 0; i < controller_->transitions.size(); ++i) {
    const TransitionDef& t = controller_->transitions[i];
    if (!t.hasExitTime || t.from != cur_.state) continue;
    const double e = double(t.exitTime) * len;
    double c;
    // An exit time of 1 or more is not repeated per loop: it counts from the state's start, so 2
    // waits for two full passes.
    if (loops && t.exitTime < 1.f) {
      // Checked once per loop, at the exit time of that loop.
      double k = std::max(0.0, std::floor((t0 - e) / len) + 1);
      // k is the first loop whose exit lies after t0: with len 2, e 0.5 and t0 2.5 it is 2, hence
      // 4.5. A fresh state may still leave at t0 itself, so k steps back to 1 and c is 2.5.
      if (fresh && k > 0 && e + (k - 1) * len >= t0) k -= 1;
      c = e + k * len;
    } else {
      // Once the exit time is reached, the transition waits for its conditions.
      c = std::max(e, t0);
    }
    if (c > t1 || (best >= 0 && c >= crossing)) continue;
    if (!conditionsHold(t)) continue;
    best = static_cast<int>(i);
    crossing = c;
  }
  return best;
}

void Animator::update(float dtf) {
  if (!controller_ || controller_->states.empty()) return;
  const double dt = std::max(0.0, double(dtf));
  if (cur_.state < 0) {
    enter(cur_, controller_->defaultState, 0);
    ++serial_;
  }
  if (!inTransition_) {
    for (const TransitionDef& t : controller_->transitions) {
      // Exit-time transitions of a single state are left to findExitTransition; those from any
      // state are tested here, without waiting.
      if (t.hasExitTime && t.from != kAnyState) continue;
      if (t.from != kAnyState && t.from != cur_.state) continue;
      // Without this a lasting condition would restart the same state again and again.
      if (t.from == kAnyState && t.to == cur_.state && !t.canTransitionToSelf) continue;
      if (!conditionsHold(t)) continue;
      startTransition(t);
      break;
    }
  }
  if (inTransition_) {
    advanceTransition(dt);
    apply(inTransition_);
    return;
  }
  const double sp = stateSpeed(cur_);
  const double t0 = cur_.time, t1 = t0 + dt * sp;
  const bool fresh = cur_.fresh;
  double te = 0;
  const int ti = findExitTransition(t0, t1, fresh, te);
  if (ti >= 0) {
    // The state stops at the exit first, so the outgoing clip fires its events up to te before the
    // next state starts.
    cur_.time = te;
    cur_.fresh = false;
    // A handler may have changed the state; the exit chosen before it is then dropped and the pose
    // follows what now plays.
    if (!fireEvents(cur_, t0, te, fresh)) {
      apply(inTransition_);
      return;
    }
    startTransition(controller_->transitions[ti]);
    // The rest of the step goes to the new state: moving from 0.9 to 1.1 in 0.1 s with te 1.0
    // leaves 0.05 s. If the old state did not advance, the whole dt is passed on.
    advanceTransition(t1 > t0 ? dt * (t1 - te) / (t1 - t0) : dt);
  } else {
    cur_.time = t1;
    cur_.fresh = false;
    fireEvents(cur_, t0, t1, fresh);
  }
  if (isActiveAndEnabled()) apply(inTransition_);
}

// ---- events ----

bool Animator::fireDue(Playing& p, const AnimationClip& clipRef, double from, double to, bool inclusiveFrom) {
  const AnimationClip* clip = &clipRef;
  // Changes of state raise serial_, so comparing it after each handler tells whether p still
  // describes what plays.
  const uint64_t serial = serial_;
  // A handler may swap the controller: the clip is held from the first event until this walk ends.
  std::shared_ptr<AnimationClip> pinned;
  // The interval is open at from and closed at to, so neighbouring steps do not fire an event
  // twice; inclusiveFrom adds the very start of a fresh state.
  auto due = [&](double at) { return (at > from || (inclusiveFrom && at >= from)) && at <= to; };
  auto fire = [&](const ClipEvent& e, double at) {
    if (!pinned) pinned = controller_->states[p.state].clip;
    send(e, *clip, p, at);
    return serial_ == serial && isActiveAndEnabled();
  };
  const double len = clip->length;
  const double first = clip->events.front().time, last = clip->events.back().time;
  if (clip->loop && len > 0) {
    if (from >= p.loopBase && to < p.loopBase + len) {  // within the current loop: the common frame
      const double base = p.loopBase;
      if (to - base < first || from - base > last) return true;
      for (const ClipEvent& e : clip->events)
        if (due(base + e.time) && !fire(e, base + e.time)) return false;
      return true;
    }
    // With len 1, a step from 0.9 to 1.2 covers loops 0 and 1, and an event at 0.1 fires at 1.1.
    // When the cap below applies, the oldest loops are skipped.
    long k0 = static_cast<long>(std::floor(from / len));
    const long k1 = static_cast<long>(std::floor(to / len));
    k0 = std::max(k0, k1 - kMaxLoopsPerFrame);
    for (long k = k0; k <= k1; ++k)
      for (const ClipEvent& e : clip->events)
        if (due(double(k) * len + e.time) && !fire(e, double(k) * len + e.time)) return false;
  } else {
    if (to < first || from > last) return true;
    for (const ClipEvent& e : clip->events)
      if (due(e.time) && !fire(e, e.time)) return false;
  }
  return true;
}

int Animator::deliver(const ClipEvent& e) {
  const ComponentRegistry& reg = ComponentRegistry::instance();
  // An event fired from inside a handler could rebuild the cached list being walked, so nested
  // delivery looks its receivers up anew.
  if (delivering_) return reg.sendMessage(object(), e.function, e.argument);
  auto it = std::find_if(receivers_.begin(), receivers_.end(), [&](const Receivers& r) { return r.function == e.function; });
  if (it == receivers_.end()) {
    receivers_.push_back({e.function, 0, 0, {}});
    it = receivers_.end() - 1;
  }
  Receivers& r = *it;
  // The list is reused until the scene structure or the registry changes, which spares a component
  // search per event.
  if (r.sceneVersion != detail::sceneStructureVersion || r.registryVersion != reg.version()) {
    reg.receiversOf(object(), e.function, r.list);
    r.sceneVersion = detail::sceneStructureVersion;
    r.registryVersion = reg.version();
  }
  delivering_ = true;
  // Clears the flag also when a handler throws, else later events would stay on the nested path.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering_};
  return reg.deliver(r.list, e.function, e.argument);
}

void Animator::send(const ClipEvent& e, const AnimationClip& clip, const Playing& p, double at) {
  const std::string& clipName = clip.name.empty() ? clip.assetPath() : clip.name;
  // Read before the handlers run: they may change the state or the speed.
  const int state = p.state;
  const float speedNow = static_cast<float>(stateSpeed(p));
  int handled = 0;
  try {
    handled = deliver(e);
  } catch (const std::exception& ex) {
    log::error("[Animator] Event '" + e.function + "' of clip '" + clipName + "' on '" + object().name() +
               "' failed: " + ex.what());
    // Keeps a failed handler from being reported below as a missing one.
    handled = -1;
  }
  if (handled == 0 && !e.reportedMissing) {
    e.reportedMissing = true;
    log::warning("[Animator] No behaviour on '" + object().name() + "' has the operation '" + e.function +
                 "' that an event of clip '" + clipName + "' calls");
  }
  if (eventFired.size() == 0 && (!existing() || existing()->anyEventFired.size() == 0)) return;
  const FiredClipEvent fired{*this, object(), clip, clipName, e.function, e.time, at, state, speedNow};
  eventFired.invoke(fired);
  if (AnimSystem* sys = existing()) sys->anyEventFired.invoke(fired);
}

// Goes through system(), so a watcher may subscribe before an animator exists; the subscriptions
// end with that engine's system.
ClipEventObserver& Animator::anyEventFired() { return system().anyEventFired; }

// ---- queries for watchers ----

const AnimationClip* Animator::currentClip() const {
  return playable(false) ? controller_->states[cur_.state].clip.get() : nullptr;
}

float Animator::currentClipTime() const {
  const AnimationClip* c = currentClip();
  return c ? c->localTime(cur_.time) : 0.f;
}

float Animator::playbackSpeed() const { return playable(false) ? static_cast<float>(stateSpeed(cur_)) : 0.f; }

std::optional<double> Animator::secondsUntilEvent(std::string_view event) const {
  const AnimationClip* c = currentClip();
  const double sp = playbackSpeed();
  if (!c || sp <= 0) return std::nullopt;
  const double now = cur_.time, len = c->length;
  std::optional<double> best;
  for (const ClipEvent& e : c->events) {
    if (e.function != event) continue;
    double at = e.time;
    if (c->loop && len > 0) {
      // With len 1, an event at 0.25 and now 2.5, ceil gives 3 and at becomes 3.25; at speed 2 the
      // answer is 0.375 s.
      at += std::ceil((now - e.time) / len) * len;  // the first loop's firing at or after now
      // An event exactly at now has already fired unless the state is fresh, which matches the
      // open interval in fireDue.
      if (at < now || (at == now && !cur_.fresh)) at += len;
    } else if (at < now || (at == now && !cur_.fresh)) {
      continue;  // already fired
    }
    if (!best || at < *best) best = at;
  }
  if (!best) return std::nullopt;
  return (*best - now) / sp;
}

// ---- pose ----

void Animator::apply(bool blending) {
  if (!playable(blending)) return;  // an event swapped or cleared the controller
  const AnimationClip* a = controller_->states[cur_.state].clip.get();
  if (!blending) {
    if (!a) return;
    const float t = clipTime(cur_, *a);
    cur_.dropEndedTargets();
    for (size_t i = 0; i < a->tracks.size() && i < cur_.targets.size(); ++i) {
      Transform* target = cur_.target(i);
      if (!target) continue;
      const ClipTrack& track = a->tracks[i];
      Transform& tr = *target;
      const uint16_t m = track.mask;
      constexpr uint16_t kPos = ClipTrack::kPosition, kQuat = ClipTrack::kQuaternion, kScale = ClipTrack::kScale;
      constexpr uint16_t kRotation = kQuat | ClipTrack::kEuler;
      if (m == kPos) {  // the common track: a position and nothing else
        auto at = [&](Channel c) { return track.curves[static_cast<int>(c)].evaluate(t); };
        tr.setLocalPosition({at(Channel::PosX), at(Channel::PosY), at(Channel::PosZ)});
        continue;
      }
      // The pose is read only where a group keeps channels the track does not animate.
      Vec3 p(0.f), s(1.f);
      Quat r(1.f, 0.f, 0.f, 0.f);
      if ((m & kPos) && (m & kPos) != kPos) p = tr.localPosition();
      if ((m & kQuat) && (m & kQuat) != kQuat) r = tr.localRotation();
      if ((m & kScale) && (m & kScale) != kScale) s = tr.localScale();
      // Euler channels set the whole rotation at once, so the current angles are passed in only
      // when some of them stay unanimated.
      track.sample(t, p, r, s, track.animatesEulerPartly() ? tr.localEulerAngles() : Vec3(0.f));
      if (m & kPos) tr.setLocalPosition(p);
      if (m & kRotation) tr.setLocalRotation(r);
      if (m & kScale) tr.setLocalScale(s);
    }
    return;
  }
  const AnimationClip* b = controller_->states[next_.state].clip.get();
  blend_.clear();
  auto gather = [&](const AnimationClip* clip, Playing& p, int side) {
    if (!clip) return;
    const float t = clipTime(p, *clip);
    p.dropEndedTargets();
    for (size_t i = 0; i < clip->tracks.size() && i < p.targets.size(); ++i) {
      Transform* tr = p.target(i);
      if (!tr) continue;
      auto it = std::find_if(blend_.begin(), blend_.end(), [tr](const Blend& x) { return x.t == tr; });
      if (it == blend_.end()) {
        // Both sides start from the current local pose, so a transform or channel that only one
        // clip animates blends with where it stands now.
        Blend x{tr, {tr->localPosition(), tr->localPosition()}, {tr->localRotation(), tr->localRotation()},
                {tr->localScale(), tr->localScale()}};
        blend_.push_back(x);
        it = blend_.end() - 1;
      }
      const ClipTrack& track = clip->tracks[i];
      track.sample(t, it->p[side], it->r[side], it->s[side],
                   track.animatesEulerPartly() ? tr->localEulerAngles() : Vec3(0.f));
    }
  };
  // Nothing is written until both clips are gathered, so the second one still reads the untouched
  // pose.
  gather(a, cur_, 0);
  gather(b, next_, 1);
  // The share of the incoming clip: 0.1 s into a blend of 0.4 s gives 0.25, and a zero duration
  // gives 1 instead of dividing by zero.
  const float w = transDuration_ > 0 ? static_cast<float>(std::clamp(transElapsed_ / transDuration_, 0.0, 1.0)) : 1.f;
  for (const Blend& x : blend_) {
    x.t->setLocalPosition(glm::mix(x.p[0], x.p[1], w));
    x.t->setLocalRotation(math::slerp(x.r[0], x.r[1], w));
    x.t->setLocalScale(glm::mix(x.s[0], x.s[1], w));
  }
}

}  // namespace engine::anim

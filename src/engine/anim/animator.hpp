#pragma once
// Plays an animator controller on its object: parameters, states, transitions with blends,
// clip curves on child transforms and clip events sent to the object's behaviours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"

namespace engine::anim {

// Frame order inside the animate phase.
constexpr int kAnimatorUpdateOrder = 100;

class Animator;

// One clip event as it fires; the references hold for the duration of the call only.
struct FiredClipEvent {
  Animator& animator;
  Object& object;              // the animated object
  const AnimationClip& clip;
  const std::string& clipName; // the clip's name, else its asset path
  const std::string& name;     // the event's operation name
  float clipTime;              // the event's time within the clip, seconds
  double stateTime;            // the state's playing time it was due at (grows across loops)
  int state;                   // the state whose clip fired it
  float speed;                 // that state's playback speed when it fired
};
using ClipEventObserver = Event<const FiredClipEvent&>;

class Animator : public Component {
 public:
  Animator() = default;
  Animator(const Animator& other);  // controller, speed and parameter values
  ~Animator() override;

  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  // Sets the controller; parameters take their defaults and the default state plays next update.
  void setController(std::shared_ptr<AnimatorController> controller);

  static constexpr int stringToHash(std::string_view name) { return anim::stringToHash(name); }
  void setFloat(int id, float value);
  void setFloat(std::string_view name, float value) { setFloat(stringToHash(name), value); }
  void setInteger(int id, int value);
  void setInteger(std::string_view name, int value) { setInteger(stringToHash(name), value); }
  void setBool(int id, bool value);
  void setBool(std::string_view name, bool value) { setBool(stringToHash(name), value); }
  void setTrigger(int id);
  void setTrigger(std::string_view name) { setTrigger(stringToHash(name)); }
  void resetTrigger(int id);
  void resetTrigger(std::string_view name) { resetTrigger(stringToHash(name)); }
  float getFloat(int id) const;
  int getInteger(int id) const;
  bool getBool(int id) const;  // bools and triggers
  float getFloat(std::string_view name) const { return getFloat(stringToHash(name)); }
  int getInteger(std::string_view name) const { return getInteger(stringToHash(name)); }
  bool getBool(std::string_view name) const { return getBool(stringToHash(name)); }
  bool hasParameter(int id) const;

  // Jumps to a state at once (no blend); false when there is no such state.
  bool play(std::string_view state, float normalizedTime = 0.f);
  int currentState() const { return cur_.state; }
  std::string currentStateName() const;
  bool isInTransition() const { return inTransition_; }
  std::string nextStateName() const;
  // Time of the current state in clip lengths (grows past 1 for clips that do not loop).
  float normalizedTime() const;
  // The current state's clip (null before the first update or for a state without one).
  const AnimationClip* currentClip() const;
  // Seconds into the current clip, wrapped for looping clips and held at the end otherwise.
  float currentClipTime() const;
  // The current state's playback speed: state speed x its speed parameter x `speed` (0 without a state).
  float playbackSpeed() const;
  // Seconds until the current clip next fires `event` at today's playback speed; none when it will not.
  std::optional<double> secondsUntilEvent(std::string_view event) const;

  // The same for every animator of the current engine (ends with the engine).
  static ClipEventObserver& anyEventFired();

  // Advances by `dt` seconds (the animator system calls it at the animate phase).
  using Component::update;
  void update(float dt);

  void onEnable() override;
  void onDisable() override;

 private:
  // What a state plays; a frame reads it and the first few targets from the animator's own lines.
  struct Playing {
    static constexpr size_t kNearTargets = 4;
    int state = -1;
    bool fresh = true;   // nothing played yet: events at the entry time are still due
    double time = 0;     // seconds of clip time since the state was entered
    double loopBase = 0; // start of the loop that `time` is in (looping clips)
    // LifeToken::ended() when every target was last checked: while it holds, none has gone, so a
    // frame reads no lifetime's shared count.
    uint64_t targetsCheckedAt = 0;
    // The transforms of the first tracks (null when missing or gone), kept beside the state so that
    // a frame need not reach the list.
    Transform* near[kNearTargets] = {};
    struct Target {
      Transform* transform = nullptr;  // null once its object is gone
      std::weak_ptr<LifeToken> life;   // of the transform's object
    };
    std::vector<Target> targets;  // per clip track
    Transform* target(size_t track) const { return track < kNearTargets ? near[track] : targets[track].transform; }
    void addTarget(Transform* t);
    void clearTargets();
    void dropEndedTargets() {
      const uint64_t ended = LifeToken::ended();
      if (ended == targetsCheckedAt) [[likely]] return;
      dropEndedTargetsNow(ended);
    }
    void dropEndedTargetsNow(uint64_t ended);
  };
  // A parameter's value with the controller's id and type beside it, so that a set or get by id
  // scans a few packed words and finds the value in the same line.
  struct Value {
    float f = 0.f;
    int i = 0;
    int id = 0;
    ParamType type = ParamType::Float;
  };

  Value* value(int id, ParamType type, const char* setter);
  const Value* value(int id) const;
  void enter(Playing& p, int state, double time);
  // The small steps of every frame, here so that the frame's code has them inline.
  double stateSpeed(const Playing& p) const {
    const StateDef& s = controller_->states[p.state];
    double v = double(s.speed) * speed;
    if (s.speedParameter >= 0) v *= values_[s.speedParameter].f;
    return std::max(v, 0.0);  // clips do not play backwards
  }
  double clipLength(const Playing& p) const {
    const auto& clip = controller_->states[p.state].clip;
    const double len = clip ? clip->length : 1.0;
    return std::max(len, 1e-4);
  }
  bool conditionsHold(const TransitionDef& t) const;
  void consumeTriggers(const TransitionDef& t);
  void startTransition(const TransitionDef& t);
  void advanceTransition(double dt);
  // Fires the events of p's clip in (from, to] (or [from, to] while fresh); false when a fired event
  // changed the state or disabled the animator, so the rest must not fire.
  bool fireEvents(Playing& p, double from, double to, bool inclusiveFrom) {
    if (!playable(false) || p.state < 0) return true;
    const AnimationClip* clip = controller_->states[p.state].clip.get();
    if (!clip || clip->events.empty() || to < from) return true;
    // The common frame of a looping clip: within the current loop and clear of its events.
    const double base = p.loopBase, len = clip->length;
    if (clip->loop && len > 0 && from >= base && to < base + len &&
        (to - base < clip->events.front().time || from - base > clip->events.back().time))
      return true;
    return fireDue(p, *clip, from, to, inclusiveFrom);
  }
  // The walk of fireEvents once a frame may cross an event.
  bool fireDue(Playing& p, const AnimationClip& clip, double from, double to, bool inclusiveFrom);
  void send(const ClipEvent& e, const AnimationClip& clip, const Playing& p, double at);
  // The controller and the states still stand after whatever an event did.
  bool playable(bool blending) const {
    if (!controller_) return false;
    const int n = static_cast<int>(controller_->states.size());
    if (cur_.state < 0 || cur_.state >= n) return false;
    return !blending || (next_.state >= 0 && next_.state < n);
  }
  void apply(bool blend);
  float clipTime(Playing& p, const AnimationClip& clip) {
    const double len = clip.length;
    if (len <= 0) return 0.f;
    if (!clip.loop) return static_cast<float>(std::min(p.time, len));
    double local = p.time - p.loopBase;
    if (local < 0 || local >= len) {  // entered another loop: only then divide
      p.loopBase = std::floor(p.time / len) * len;
      local = std::clamp(p.time - p.loopBase, 0.0, len);
    }
    return static_cast<float>(local);
  }
  int findExitTransition(double t0, double t1, bool fresh, double& crossing) const;

  int indexOf(int id) const {
    for (size_t i = 0; i < values_.size(); ++i)
      if (values_[i].id == id) return static_cast<int>(i);
    return -1;
  }

  // What every frame reads comes first, right behind the component's own fields.
  std::shared_ptr<AnimatorController> controller_;
  bool inTransition_ = false;
  uint64_t serial_ = 0;  // bumped whenever the current state changes
  Playing cur_;

 public:
  float speed = 1.f;  // multiplies every state's speed
  // Every clip event this animator fires, in firing order, after the operation table has had it.
  ClipEventObserver eventFired;

 private:
  // Who receives each event operation this animator sends, kept while the registry and the scene's
  // structure hold (see ComponentRegistry::receiversOf).
  struct Receivers {
    std::string function;
    uint64_t sceneVersion = 0;
    uint64_t registryVersion = 0;
    std::vector<ComponentRegistry::Receiver> list;
  };
  bool delivering_ = false;  // a handler that makes this animator send again gets no cached list
  std::vector<Receivers> receivers_;
  int deliver(const ClipEvent& e);
  std::vector<Value> values_;
  Playing next_;
  double transElapsed_ = 0, transDuration_ = 0;
  std::vector<int> missingWarned_;
  struct Blend {
    Transform* t;
    Vec3 p[2];
    Quat r[2];
    Vec3 s[2];
  };
  std::vector<Blend> blend_;
};

// Steps every enabled animator of the current engine (what the animate phase runs at order 100).
void updateAnimators(float dt);

// Registers Animator and the AnimationClip and AnimatorController assets (idempotent).
void registerAnimTypes();

}  // namespace engine::anim

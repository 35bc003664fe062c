#pragma once
// Tweens: animate one value from its current value (read when the tween starts, after its
// delay) to an end value over a duration, with an ease. Sequences lay tweens out on a timeline.
//
//   tween::to<float>([&] { return hp; }, [&](float v) { hp = v; }, 0.f, 0.5f)
//       .setEase(tween::Ease::OutBack).onComplete([] { ... });
//
// Tween and Sequence are small handles: copying one names the same tween, and every call on
// a handle whose tween was killed (or finished) does nothing. Tweens play at once and are
// updated once per frame by the engine (Phase::Animate, order 0); a tween created during a
// frame makes its first step in the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "tween/core.hpp"
#include "tween/ease.hpp"

namespace engine {
class Object;
class Component;
}  // namespace engine

namespace tween {

class Sequence;

class Tween {
 public:
  Tween() = default;

  // Settings (meant for before the first frame; a tween inside a sequence is driven by it).
  Tween& setEase(Ease ease);
  Tween& setEase(Ease ease, float overshootOrAmplitude);
  Tween& setEase(Ease ease, float amplitude, float period);
  Tween& setDelay(float seconds);
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
  Tween& setRelative(bool relative = true);                      // end value = start + end
  // Plays from the end value to the current value; the target jumps to the from-value now.
  Tween& from(bool relative = false);
  Tween& setTarget(const void* target);  // for kill(target)
  // Stops (killed, the target untouched) once the object is destroyed.
  Tween& linkTo(const engine::Object& object);
  Tween& linkTo(const engine::Component& component);
  Tween& linkTo(std::weak_ptr<engine::LifeToken> lifetime);
  Tween& setTimeScale(float scale);
  Tween& setUpdate(bool unscaledTime);
  Tween& setAutoKill(bool autoKill);

  Tween& onStart(std::function<void()> f);
  Tween& onUpdate(std::function<void()> f);
  Tween& onStepComplete(std::function<void()> f);  // each loop
  Tween& onComplete(std::function<void()> f);
  Tween& onKill(std::function<void()> f);

  // Control.
  void pause();
  void play();
  void complete();  // to the end now (completion callbacks run; killed if auto-kill)
  void kill(bool complete = false);
  // Goes to `seconds` since the delay (loops included) without playing unless asked.
  void goTo(float seconds, bool andPlay = false);
  void rewind(bool includeDelay = true);  // back to the start, paused
  void restart(bool includeDelay = true);

  // State (a dead handle answers false / 0).
  bool isActive() const;
  bool isPlaying() const;
  bool isComplete() const;
  bool isNested() const;
  float elapsed(bool includeLoops = true) const;  // since the delay
  float duration(bool includeLoops = false) const;  // endless loops: infinity
  float delay() const;
  int loops() const;
  int completedLoops() const;
  float timeScale() const;
  const void* target() const;

  explicit operator bool() const { return isActive(); }
  friend bool operator==(const Tween& a, const Tween& b) { return a.slot_ == b.slot_ && a.gen_ == b.gen_; }

  // For the library and its helper targets. core() sends the tween back to the general update path;
  // peek() only looks.
  detail::Core* core() const;
  const detail::Core* peek() const;
  static Tween wrap(detail::Core* core);

 protected:
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

class Sequence : public Tween {
 public:
  Sequence() = default;

  // The tween (not started, not already in a sequence) is placed at the end of the timeline.
  Sequence& append(const Tween& t);
  // Starts together with the most recently placed tween.
  Sequence& join(const Tween& t);
  Sequence& insert(float atSeconds, const Tween& t);
  Sequence& prepend(const Tween& t);  // shifts everything by the tween's length
  Sequence& appendInterval(float seconds);
  Sequence& prependInterval(float seconds);
  Sequence& appendCallback(std::function<void()> f);
  Sequence& insertCallback(float atSeconds, std::function<void()> f);

  static Sequence wrapSequence(detail::Core* core);
};

// A tween of any value type with a getter and a setter (float, Vec2, Vec3, Vec4, Quat, Color):
// getter() -> V, setter(const V&). Small setters of float tweens are stored in place.
template <class V, class G, class S>
Tween to(G&& getter, S&& setter, const V& end, float duration);

// An empty sequence, playing.
Sequence sequence();

// Kills the top-level tweens and sequences with this target; returns how many.
int kill(const void* target, bool complete = false);
int killAll(bool complete = false);
bool isTweening(const void* target);
size_t activeCount();
// Registers the tween update in the current engine (otherwise done on first use).
void install();

}  // namespace tween

#include "tween/tweener.hpp"

#pragma once
// Internals shared by tweens and sequences: the timing state machine every tween runs on.
// Public code uses tween.hpp; this header is for the library and its helper targets.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "tween/ease.hpp"

namespace engine {
struct LifeToken;
}

namespace tween {

enum class LoopType : uint8_t { Restart = 0, Yoyo = 1, Incremental = 2 };

namespace detail {

constexpr float kTimeEpsilon = 1e-5f;
// Loops one update may complete: a long step over a short loop drops the rest of the step rather
// than spin; a loop no longer than kTimeEpsilon completes once per update.
constexpr int kMaxLoopsPerUpdate = 1000;

enum class Kind : uint8_t { Float, Value, Sequence };

struct Callbacks {
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
};

class SequenceCore;

class Core {
 public:
  explicit Core(Kind k);
  virtual ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // The first cache line holds all a running float tween needs each frame (see Manager::update).
  float position = 0.f;  // time inside the current loop
  float duration = 0.f;
  EaseFn easeFn = nullptr;
  float startF = 0.f, changeF = 0.f;  // float tweens: start value and change
  struct FloatSink {                  // float tweens: the setter, type-erased in place
    void (*invoke)(void*, float) = nullptr;
    alignas(void*) unsigned char storage[16];
  } sink;
  bool fast = false;  // may take the inline per-frame path; cleared by any change from outside

  // Read every frame on the general path.
  Kind kind;
  LoopType loopType = LoopType::Restart;
  bool active = true;
  bool playing = true;
  bool nested = false;
  bool unscaled = false;
  bool startFired = false;
  bool linked = false;
  bool hasOnUpdate = false;
  float timeScale = 1.f;
  int completedLoops = 0;
  float easeA = kUnsetParam, easeP = kUnsetParam;
  int64_t bornFrame = 0;

  // Warm state.
  bool delayDone = false;
  bool started = false;  // start values read
  bool complete = false;
  bool autoKill = true;
  bool relative = false;
  float delay = 0.f;
  float delayElapsed = 0.f;
  int loops = 1;  // -1: endless
  uint32_t slot = 0;

  // Cold state: callbacks, target, lifetime link; made on first need.
  struct Extras {
    Callbacks cb;
    std::weak_ptr<engine::LifeToken> link;
    const void* target = nullptr;
    SequenceCore* parent = nullptr;
  };
  std::unique_ptr<Extras> ext;
  Extras& extras();
  const void* target() const { return ext ? ext->target : nullptr; }

  // Reads the start values (after the delay). Tweens of a destroyed target never get here.
  virtual void readStart() {}
  // Writes the value for loop `loop` at `pos` seconds into it.
  virtual void applyAt(int loop, float pos) = 0;
  // Back to the state before the first frame (start values written if they were read).
  virtual void resetToStart();
  // Makes a from-tween (the current value becomes the end, the end value the start).
  virtual bool makeFrom(bool relativeFrom);
  // Kills nested tweens with their sequence.
  virtual void killChildren() {}

  bool targetGone() const;
  float eased(int loop, float pos) const;  // eased progress for loop and position
  int lastLoop() const { return loops < 0 ? completedLoops : (loops > 0 ? loops - 1 : 0); }
  float span() const;  // delay plus every loop (one loop when endless)

  // Top-level step by `dt` seconds (already scaled).
  void advance(float dt);
  // Nested: puts the tween at local time `t` (delay included) of its parent's timeline.
  void gotoLocal(float t);
  // Control.
  void gotoTime(float t, bool andPlay);  // t: time since the delay, loops included
  void completeNow();
  void kill(bool completeFirst);
  void rewind(bool includeDelay);

  Callbacks& callbacks();
  void fire(std::function<void()> Callbacks::*which);
  void applyAny(int loop, float pos);  // applyAt without the virtual call for float tweens
  // Whether the next frame may take the inline path for running float tweens.
  bool qualifiesForFastPath() const;

 private:
  bool begin();   // false when killed meanwhile
  void finish();  // reached the end
};

void warn(std::string_view message);

}  // namespace detail
}  // namespace tween

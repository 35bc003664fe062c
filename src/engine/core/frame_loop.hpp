#pragma once
// The frame: fixed phases that higher layers register into. The core knows none of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class Phase : int {
  Input = 1,       // window events, test/bot input, then the UI input module
  Update = 2,      // behaviours' update()
  Tick = 3,        // DI tickables (the level's entity world ticks here)
  Animate = 4,     // tweens, animators, navigation agents, particles, reactive timers and routines
  LateUpdate = 5,  // behaviours' lateUpdate(), late tickables
  EndOfFrame = 6,  // deferred destroys, scene operations reporting completion
  DebugDraw = 7,   // debug GUI and gizmo helpers
  Render = 8,      // desktop only
};

class FrameLoop {
 public:
  // Lower order runs first within a phase; equal orders run in registration order.
  int add(Phase phase, int order, std::function<void()> callback, std::string name = {});
  void remove(int id);
  // Runs every callback of the phase; an exception is logged with its message and the rest go on.
  void run(Phase phase);
  void runAll();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int id;
    Phase phase;
    int order;
    long seq;
    std::string name;
    std::shared_ptr<const std::function<void()>> callback;  // shared: a run holds it safely
    bool removed = false;
  };
  std::string describe(size_t index) const;
  std::vector<Entry> entries_;
  int nextId_ = 1;
  long seq_ = 0;
  bool sorted_ = true;
};

}  // namespace engine

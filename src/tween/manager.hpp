#pragma once
// Owns every tween. Updated once per frame at Phase::Animate, order 0, in the current engine
// (registered on first use or through tween::install()). Handles name tweens by slot and
// generation, so a handle to a killed tween is safely inert.
#include <cstdint>
#include <memory>
#include <vector>

#include "tween/core.hpp"

namespace tween::detail {

class Manager {
 public:
  static Manager& instance();  // registers in the current engine when needed
  static Manager& get();       // no registration
  void markDirty() { dirty_ = true; }

  // Takes ownership; the tween is top-level and playing.
  void adopt(Core* core);
  Core* resolve(uint32_t slot, uint32_t generation) const;
  uint32_t generationOf(uint32_t slot) const { return slots_[slot].generation; }
  // Called by Core::kill: frees the slot now, deletes the tween after the current update.
  void retire(Core* core);

  // One frame: scaled and unscaled delta in seconds; tweens born in `frame` wait for the next.
  void update(float dt, float unscaledDt, int64_t frame);

  int killTarget(const void* target, bool complete);
  int killAll(bool complete);
  bool isTweening(const void* target) const;
  size_t activeCount() const;
  // Drops every tween without callbacks (engine shutdown).
  void reset();
  // The frame number new tweens are born in.
  int64_t currentFrame() const;

 private:
  Manager() = default;
  void ensureRegistered();
  void collect();

  struct Slot {
    Core* core = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Core*> list_;  // top-level tweens, in creation order
  std::vector<Slot> slots_{Slot{}};  // slot 0 is never used
  std::vector<uint32_t> freeSlots_;
  std::vector<Core*> retired_;
  bool updating_ = false;
  bool dirty_ = false;
  const void* engine_ = nullptr;
};

}  // namespace tween::detail

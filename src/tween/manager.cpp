/*
 * Holds tweens in a slot table and moves the top-level ones forward frame by frame. Adopting puts
 * a tween in a slot and in the update list. Retiring frees the slot at once, but the tween stays
 * in the list until collect erases and deletes it. The update and kill loops walk the list by
 * index up to a size taken at the start, because callbacks may add tweens meanwhile.
 */
#include "tween/manager.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "tween/tweener.hpp"

namespace tween::detail {

Manager& Manager::get() {
  // Never destroyed: handles may be used during static destruction.
  static auto* m = new Manager();
  return *m;
}

Manager& Manager::instance() {
  auto& m = get();
  m.ensureRegistered();
  return m;
}

void Manager::ensureRegistered() {
  if (!engine::Engine::exists()) return;
  auto& e = engine::Engine::current();
  // Engines are told apart by address; shutdown clears engine_, so a later engine at the same
  // address registers again.
  if (engine_ == &e) return;
  reset();
  engine_ = &e;
  e.loop().add(
      engine::Phase::Animate, 0,
      [this] {
        update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime(), engine::Time::frameCount());
      },
      "tween.update");
  e.shuttingDown.subscribe([this] {
    reset();
    engine_ = nullptr;
  });
}

int64_t Manager::currentFrame() const { return engine::Time::frameCount(); }

void Manager::adopt(Core* core) {
  uint32_t slot;
  // A reused slot keeps its generation: retire already raised it, so handles to the former tween
  // don't match the new one.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[slot].core = core;
  core->slot = slot;
  core->bornFrame = currentFrame();
  list_.push_back(core);
}

Core* Manager::resolve(uint32_t slot, uint32_t generation) const {
  if (slot == 0 || slot >= slots_.size()) return nullptr;
  // Example: slot 3 at generation 1 is retired and becomes generation 2; the handle (3, 1) then
  // gives null even when a new tween sits in slot 3.
  const Slot& s = slots_[slot];
  return s.generation == generation ? s.core : nullptr;
}

void Manager::retire(Core* core) {
  Slot& s = slots_[core->slot];
  if (s.core == core) {
    s.core = nullptr;
    ++s.generation;
    freeSlots_.push_back(core->slot);
  }
  retired_.push_back(core);
  dirty_ = true;
}

void Manager::update(float dt, float unscaledDt, int64_t frame) {
  updating_ = true;
  const size_t n = list_.size();  // tweens made during the update start next frame
  size_t i = 0;
  while (i < n) {
    try {
      for (; i < n; ++i) {
        Core* c = list_[i];
        // This path skips the active and playing checks and uses plain dt and unset ease
        // parameters, so a change of state has to clear the flag first, as Tween::core does.
        if (c->fast) {
          // A running float tween inside its loop: one cache line of state, ease and setter only.
          const float next = c->position + dt;
          // A step that reaches the end leaves position alone and falls through to advance: at
          // 0.99 of 1 s with dt 0.02, next is 1.01.
          if (next < c->duration - kTimeEpsilon) {
            c->position = next;
            c->sink.invoke(c->sink.storage,
                           c->startF + c->changeF * c->easeFn(next / c->duration, kUnsetParam, kUnsetParam));
            continue;
          }
        }
        if (!c->active || !c->playing || c->nested || c->bornFrame == frame) continue;
        c->advance((c->unscaled ? unscaledDt : dt) * c->timeScale);
        c->fast = c->qualifiesForFastPath();
      }
    } catch (const std::exception& e) {
      // A getter or setter threw: report it, stop that tween and go on with the next.
      engine::log::error(std::string("[tween] A tween's getter or setter threw; the tween is killed: ") + e.what());
      // The index moves on before the kill, so the outer loop re-enters the try at the following
      // tween.
      list_[i++]->kill(false);
    } catch (...) {
      engine::log::error("[tween] A tween's getter or setter threw; the tween is killed");
      list_[i++]->kill(false);
    }
  }
  updating_ = false;
  collect();
}

void Manager::collect() {
  if (!dirty_) return;
  dirty_ = false;
  std::erase_if(list_, [](Core* c) { return !c->active || c->nested; });
  // Deleted only here, after the update: a killed tween may still be on someone's stack.
  auto dead = std::move(retired_);
  // Emptied before the deletes, so a tween retired by a destructor waits for the next collect.
  retired_.clear();
  for (Core* c : dead) delete c;
}

int Manager::killTarget(const void* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    Core* c = list_[i];
    if (c->active && !c->nested && c->target() == target) {
      c->kill(complete);
      ++count;
    }
  }
  return count;
}

int Manager::killAll(bool complete) {
  int count = 0;
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    Core* c = list_[i];
    if (c->active && !c->nested) {
      c->kill(complete);
      ++count;
    }
  }
  return count;
}

// Paused and completed tweens don't count, though killTarget still reaches them while they are
// active.
bool Manager::isTweening(const void* target) const {
  if (!target) return false;
  return std::any_of(list_.begin(), list_.end(), [target](Core* c) {
    return c->active && !c->nested && c->playing && !c->complete && c->target() == target;
  });
}

size_t Manager::activeCount() const {
  return static_cast<size_t>(
      std::count_if(list_.begin(), list_.end(), [](Core* c) { return c->active && !c->nested; }));
}

// Gathers from the slots as well as the retired tweens, because nested tweens leave the list;
// raising the generations makes old handles resolve to null.
void Manager::reset() {
  std::vector<Core*> all;
  for (auto& s : slots_) {
    if (s.core) all.push_back(s.core);
    s.core = nullptr;
    ++s.generation;
  }
  freeSlots_.clear();
  for (uint32_t i = 1; i < slots_.size(); ++i) freeSlots_.push_back(i);
  for (Core* c : retired_) all.push_back(c);
  retired_.clear();
  list_.clear();
  dirty_ = false;
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (Core* c : all) delete c;
}

}  // namespace tween::detail

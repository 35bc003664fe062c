#include "engine/core/frame_loop.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

int FrameLoop::add(Phase phase, int order, std::function<void()> callback, std::string name) {
  int id = nextId_++;
  entries_.push_back(Entry{id, phase, order, seq_++, std::move(name),
                           std::make_shared<const std::function<void()>>(std::move(callback))});
  sorted_ = false;
  return id;
}

void FrameLoop::remove(int id) {
  for (auto& e : entries_)
    if (e.id == id) e.removed = true;
}

void FrameLoop::run(Phase phase) {
  if (!sorted_) {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      if (a.phase != b.phase) return a.phase < b.phase;
      if (a.order != b.order) return a.order < b.order;
      return a.seq < b.seq;
    });
    sorted_ = true;
  }
  // By index over the entries present now: a callback may add entries (appended, run from the next
  // phase on) and reallocate the list, so nothing is held by reference across a call. Those present
  // are sorted, so the phase's run is one stretch of them.
  const size_t count = entries_.size();
  size_t i = static_cast<size_t>(
      std::lower_bound(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(count), phase,
                       [](const Entry& e, Phase p) { return e.phase < p; }) -
      entries_.begin());
  for (; i < count && entries_[i].phase == phase; ++i) {
    if (entries_[i].removed) continue;
    std::shared_ptr<const std::function<void()>> cb = entries_[i].callback;
    try {
      (*cb)();
    } catch (const std::exception& ex) {
      log::error("[FrameLoop] Exception in " + describe(i) + ": " + ex.what());
    } catch (...) {
      log::error("[FrameLoop] Unknown exception in " + describe(i));
    }
  }
}

std::string FrameLoop::describe(size_t index) const {
  const std::string& name = entries_[index].name;
  return name.empty() ? std::string("a frame callback") : name;
}

void FrameLoop::runAll() {
  for (int p = static_cast<int>(Phase::Input); p <= static_cast<int>(Phase::Render); ++p) run(static_cast<Phase>(p));
}

}  // namespace engine

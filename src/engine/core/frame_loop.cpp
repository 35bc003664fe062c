#include "engine/core/frame_loop.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

int FrameLoop::add(Phase phase, int order, std::function<void()> callback, std::string name) {
  int id = nextId_++;
  entries_.push_back(Entry{id, phase, order, seq_++, std::move(name), std::move(callback)});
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
  // By id, not by reference: a callback may add entries and reallocate the list.
  std::vector<int> ids;
  for (auto& e : entries_)
    if (e.phase == phase && !e.removed) ids.push_back(e.id);
  for (int id : ids) {
    std::function<void()> cb;
    std::string name;
    for (auto& e : entries_)
      if (e.id == id) {
        if (!e.removed) {
          cb = e.callback;
          name = e.name;
        }
        break;
      }
    if (!cb) continue;
    try {
      cb();
    } catch (const std::exception& ex) {
      log::error("[FrameLoop] Exception in " + (name.empty() ? std::string("a frame callback") : name) + ": " + ex.what());
    } catch (...) {
      log::error("[FrameLoop] Unknown exception in " + (name.empty() ? std::string("a frame callback") : name));
    }
  }
}

void FrameLoop::runAll() {
  for (int p = static_cast<int>(Phase::Input); p <= static_cast<int>(Phase::Render); ++p) run(static_cast<Phase>(p));
}

}  // namespace engine

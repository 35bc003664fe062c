#pragma once
// Debug lines and labels emitted during the frame's debug-draw phase; the renderer draws the
// current frame's list when a window exists. Entries of earlier frames are dropped on the next emit.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/time.hpp"

namespace engine {

struct DebugLine {
  Vec3 from;
  Vec3 to;
  Color color;
};

struct DebugLabel {
  Vec3 position;
  std::string text;
  Color color;
};

class DebugDraw {
 public:
  static void line(const Vec3& from, const Vec3& to, const Color& color = Color::white()) {
    current().lines.push_back({from, to, color});
  }
  static void label(const Vec3& position, std::string text, const Color& color = Color::white()) {
    current().labels.push_back({position, std::move(text), color});
  }
  // What was emitted this frame.
  static const std::vector<DebugLine>& lines() { return current().lines; }
  static const std::vector<DebugLabel>& labels() { return current().labels; }
  static void clear() {
    auto& s = state();
    s.lines.clear();
    s.labels.clear();
  }

 private:
  struct State {
    long long frame = -1;
    std::vector<DebugLine> lines;
    std::vector<DebugLabel> labels;
  };
  static State& state() {
    static State s;
    return s;
  }
  static State& current() {
    auto& s = state();
    if (s.frame != static_cast<long long>(Time::frameCount())) {
      s.frame = static_cast<long long>(Time::frameCount());
      s.lines.clear();
      s.labels.clear();
    }
    return s;
  }
};

}  // namespace engine

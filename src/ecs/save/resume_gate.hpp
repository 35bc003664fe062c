#pragma once
// The player's answer to "resume where you left off?", held for the one level load it is for. A
// level restores its snapshot only after the player agreed to it in this run; any other way into
// the level (a restart, the main menu) starts it fresh.
#include <optional>
#include <string>

namespace ecs::save {

class ResumeGate {
 public:
  // The next start of `scene` may restore its snapshot.
  void Allow(std::string scene) { _scene = std::move(scene); }
  // True (once) when the start of `scene` was allowed; any start uses the answer up.
  bool Take(const std::string& scene) {
    const bool allowed = _scene && *_scene == scene;
    _scene.reset();
    return allowed;
  }
  bool Pending() const { return _scene.has_value(); }

 private:
  std::optional<std::string> _scene;
};

}  // namespace ecs::save

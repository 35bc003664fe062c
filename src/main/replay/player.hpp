#pragma once
// Plays a replay into the engine: every live feed (window, keys, bot) is dropped and the recorded
// entries are injected at their frames; the run ends after the last recorded frame. Hashes the poses
// on the recording's schedule so a verification can name the first frame where they part.
#include <cstdint>
#include <optional>
#include <string>

#include "main/replay/replay_file.hpp"

namespace engine {
class Engine;
}

namespace bulwark::replay {

class Player {
 public:
  // `window`: Escape from the real keyboard ends the playback.
  Player(const Replay& replay, bool window);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void attach(engine::Engine& engine);
  bool endedByEscape() const { return escaped_; }
  // The first frame whose pose hash differs from the recording's (a hash missing on either side too).
  std::optional<int64_t> firstPartingFrame() const { return parting_; }
  size_t hashesCompared() const { return compared_; }

 private:
  void feedFrame(int64_t frame);
  void detach();

  const Replay& replay_;
  bool window_;
  size_t next_ = 0;
  int width_, height_;
  bool focused_ = true;
  engine::Engine* engine_ = nullptr;
  int loopIds_[3] = {0, 0, 0};
  int64_t perHash_;
  std::optional<int64_t> parting_;
  size_t compared_ = 0;
  bool escaped_ = false;
};

}  // namespace bulwark::replay

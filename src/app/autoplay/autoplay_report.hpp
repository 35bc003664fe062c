#pragma once
// What a bot's run did: one entry per level result, in order, and the run's frames.
#include <cstdint>
#include <string>
#include <vector>

namespace app::autoplay {

struct LevelResult {
  std::string scene;
  bool won = false;
  int parries = 0;
  int perfectParries = 0;
  int hitsTaken = 0;
  int64_t money = 0;
  bool assist = false;  // the assist was on when the level started or when its result came
};

struct AutoplayReport {
  int64_t frames = 0;
  std::vector<LevelResult> levels;

  // One line: {"frames": F, "levels": [{"scene": ..., "result": "won"|"lost", ..., "assist": false}, ...]}
  std::string ToJson() const;
  // A line per level for a person.
  std::string ToText() const;
};

}  // namespace app::autoplay

#pragma once
// Checks a level scene before anyone plays it: its named points, the knight's route on the navigation
// mesh, where triggers and enemies stand on it, links, referenced files and the attack clips' fairness.
#include <filesystem>
#include <string>
#include <vector>

namespace tools::level_check {

// One thing wrong with a level: which level, which object, what.
struct Fault {
  std::string Level;
  std::string Object;
  std::string Kind;    // a short fixed name per kind of fault ("unreachable finish", ...)
  std::string Detail;  // what was measured
  std::string Text() const;  // "[LevelChecker] Level_03: 'Enemy_02': unfair attack: ..."
};

// The fairness rule for an attack clip at its playback speeds, in real seconds.
constexpr double PERFECT_WINDOW = 0.7;  // the hold must last longer than this
constexpr double STRIKE_MIN = 0.1, STRIKE_MAX = 0.25;
// The confetti bursts at (0, 1, 0); a finish farther than this from it leaves the burst off screen.
constexpr float CONFETTI_REACH = 3.f;

// Checks the scene `assets/scenes/<scene>.json`, building it in a headless engine of its own.
std::vector<Fault> CheckLevel(const std::filesystem::path& assets, const std::string& scene);

// The shipped level scenes (Level_NN) under the assets folder, in name order.
std::vector<std::string> ShippedLevels(const std::filesystem::path& assets);

}  // namespace tools::level_check

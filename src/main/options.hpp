#pragma once
// The command line of the bulwark executable.
#include <cstdint>
#include <optional>
#include <string>

namespace bulwark {

struct Options {
  bool headless = false;
  std::string dataDir;
  std::string assetsDir;
  std::string scene;
  std::optional<int> frames;
  std::optional<uint64_t> seed;
  std::string screenshot;
  bool autoplay = false;
  std::string bot = "perfect";
  int levels = 7;
  double noise = 0.0;  // seconds of spread in the bot's press timing
  std::string report;
  bool debugDraw = false;
};

// Parses argv; on a usage error or --help returns the exit code to end with (0 for --help).
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace bulwark

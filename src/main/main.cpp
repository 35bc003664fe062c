// bulwark: the game. Desktop window by default, --headless without one.
#include <cstdio>
#include <exception>
#include <string>

#include "main/options.hpp"
#include "main/replay/replay_command.hpp"

int main(int argc, char** argv) {
  bulwark::Options options;
  // The test is on the optional, not on the number in it: the 0 that --help yields still ends the
  // program here, before anything runs.
  if (auto code = bulwark::parseOptions(argc, argv, options)) return *code;
  try {
    return bulwark::replay::runWithReplays(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "error: unknown failure\n");
    return 1;
  }
}

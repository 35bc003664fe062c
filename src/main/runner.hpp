#pragma once
#include "main/options.hpp"

namespace bulwark {
// Sets up the engine and every layer, runs the game as the options ask, returns the exit code.
int run(const Options& options);
}  // namespace bulwark

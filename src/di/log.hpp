#pragma once
// Where the container and the signal bus report problems. The engine integration routes this to
// the engine's log; without an engine it goes to standard error.
#include <string_view>

namespace di::log {

enum class Level { Warning, Error };
using Sink = void (*)(Level, std::string_view);
void setSink(Sink sink);
void warning(std::string_view message);
void error(std::string_view message);

}  // namespace di::log

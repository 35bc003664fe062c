#pragma once
// Where the container and the signal bus report problems: the engine's log.
#include <string_view>

namespace di::log {

void warning(std::string_view message);
void error(std::string_view message);

}  // namespace di::log

/*
 * Passes each message unchanged to the engine log at the matching level.
 */
#include "di/log.hpp"

#include "engine/core/log.hpp"

namespace di::log {

void warning(std::string_view message) { engine::log::warning(message); }
void error(std::string_view message) { engine::log::error(message); }

}  // namespace di::log

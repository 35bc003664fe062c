#pragma once
// The name of the level scene whose entity world this is.
#include <memory>
#include <string>

namespace ecs::utils {
class ScreenVariables;
}

namespace ecs::save {

// The scene holding the level's ScreenVariables, else the active scene; empty when neither exists.
std::string LevelSceneName(const std::shared_ptr<utils::ScreenVariables>& screenVariables);

}  // namespace ecs::save

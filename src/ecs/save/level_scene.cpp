/*
 * Finds the scene name that is stored with a snapshot and compared again on resume, so both sides
 * follow the same rule.
 */
#include "ecs/save/level_scene.hpp"

#include "ecs/utils/screen_variables.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"

namespace ecs::save {

std::string LevelSceneName(const std::shared_ptr<utils::ScreenVariables>& screenVariables) {
  if (screenVariables)
    if (engine::Scene* scene = screenVariables->object().scene()) return scene->name();
  if (engine::Scene* active = engine::scenes().activeScene()) return active->name();
  return {};
}

}  // namespace ecs::save

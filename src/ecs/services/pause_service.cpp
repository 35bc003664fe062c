/*
 * Turns a pause request into a stage change on the game-stage entity; throws when that entity
 * doesn't exist yet.
 */
#include "ecs/services/pause_service.hpp"

#include "ecs/utils/ecs_extensions.hpp"

namespace ecs::services {

void PauseService::PauseGame(bool value) {
  using game::components::EGameStage;
  utils::EcsExtensions::GetGameStage(*_world).get<game::components::ChangeStageComponent>().Value =
      value ? EGameStage::Pause : EGameStage::Play;
}

}  // namespace ecs::services

/*
 * Applies a requested stage to the time scale and to the linked views.
 */
#include "ecs/game/systems/game_cycle/game_pause_system.hpp"

#include "ecs/views/ipause.hpp"
#include "engine/core/time.hpp"

namespace ecs::game::systems::game_cycle {

// The request is kept, because GameStageSystem reads it in a later row.
void GamePauseSystem::Execute(entities::Entity) {
  // The game-stage entity is the first (and only) one with a request.
  const bool pause = ReactiveFilter().get<components::ChangeStageComponent>(0).Value == components::EGameStage::Pause;
  engine::Time::setTimeScale(pause ? 0.f : 1.f);
  // Held while view code runs, so links changed by a callback don't shift the list mid-walk.
  auto lock = _links.lock();
  for (size_t i = 0, n = _links.count(); i < n; ++i) {
    // A null view also casts to null and is skipped.
    auto* view = dynamic_cast<views::IPause*>(_links.get<components::LinkComponent>(i).View);
    if (!view) continue;
    if (pause)
      view->Pause();
    else
      view->UnPause();
  }
}

void GamePauseSystem::destroy() { engine::Time::setTimeScale(1.f); }

}  // namespace ecs::game::systems::game_cycle

/*
 * Puts a level into its playing state when the level-start event appears. Health is written first,
 * then the camera is attached, the idle poses begin, and the knight is placed and sent towards the
 * finish. The entity carrying the event is not used; the fighters and cameras come from the
 * filters.
 */
#include "game/combat/run/level_start_step.hpp"

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/camera_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "game/combat/util/view_of.hpp"

namespace ecs::game::systems::combat {

using namespace components;
using ::game::combat::util::ViewOf;

// Looks up a named scene point; a missing one is logged and returned as null, so callers skip just
// the part that needs it.
const engine::Transform* LevelStartStep::Point(const char* key) const {
  if (_screenVariables)
    if (const engine::Transform* point = _screenVariables->FindTransformPoint(key)) return point;
  engine::log::error(std::string("[LevelStartStep] The scene has no \"") + key + "\" point");
  return nullptr;
}

void LevelStartStep::Execute(entities::Entity) {
  utils::EcsExtensions::SetStage(world(), EGameStage::Play);
  for (size_t i = 0, n = _npcs.count(); i < n; ++i)
    if (auto* npc = ViewOf<views::NpcView>(_npcs.get<LinkComponent>(i))) _npcs.entity(i).get<HpComponent>().Value = npc->GetStartHp();

  views::PlayerView* knight = nullptr;
  for (size_t i = 0, n = _player.count(); i < n; ++i) {
    // Overwritten on each pass, so with several player entities the last one supplies the view
    // used below.
    knight = ViewOf<views::PlayerView>(_player.get<LinkComponent>(i));
    if (knight) _player.entity(i).get<HpComponent>().Value = knight->GetStartHp();
  }
  if (knight && _signalBus) _signalBus->fire(runtime::signals::SignalHpBarUpdate{knight->GetStartHp(), {0.f, 0.f}});
  // Without a knight there is nothing to place or follow, so the start ends here, with the stage
  // and NPC health already set.
  if (!knight) {
    engine::log::error("[LevelStartStep] The level has no knight view to start");
    return;
  }
  for (size_t i = 0, n = _camera.count(); i < n; ++i) {
    auto* camera = ViewOf<views::CameraView>(_camera.get<LinkComponent>(i));
    if (!camera || !knight->CameraPivot()) continue;
    camera->Transform().setParent(knight->CameraPivot(), false);
    // With a zero offset and the identity rotation, the camera takes exactly the pivot's position
    // and direction.
    camera->Transform().setLocalPosition(engine::Vec3(0.f));
    camera->Transform().setLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
  }
  knight->DoSwordIdle();
  knight->DoShieldIdle();
  engine::nav::NavAgent* agent = knight->GetAgent();
  if (const engine::Transform* start = Point(utils::ScreenVariables::PLAYER_START)) {
    knight->Transform().setPositionAndRotation(start->position(), start->rotation());
    // The agent is warped along with the transform, so that it does not keep its old place on the
    // mesh and path from there.
    if (agent) agent->warp(start->position());
  }
  if (!agent) return;
  agent->autoTraverseOffMeshLink = false;  // links are crossed along their curves by the game
  if (const engine::Transform* finish = Point(utils::ScreenVariables::PLAYER_FINISH)) {
    // The agent may have been stopped earlier, so it is released before it gets its destination.
    agent->setIsStopped(false);
    agent->setDestination(finish->position());
  }
}

}  // namespace ecs::game::systems::combat

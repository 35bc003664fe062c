/*
 * Sets a level going on the first event it gets. It switches the stage to Play, opens the HUD and
 * reports the start, then places camera and knight, fills in the fighters' health and finally
 * sends the knight's health to the bar. The order matters at the end: the bar shows what the
 * health walk has just written.
 */
#include "game/level/start_end/level_start_system.hpp"

#include <exception>

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/camera_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "game/combat/util/view_of.hpp"
#include "game/combat/views/fighter_views.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace ecs::game::systems {

using namespace components;
using ::game::combat::util::ViewOf;

void LevelStartSystem::Execute(entities::Entity) {
  if (_started) return;
  // Set before the work begins, so an event raised by the steps below cannot start the level
  // twice.
  _started = true;
  utils::EcsExtensions::SetStage(world(), EGameStage::Play);
  simple_ui::signals::SignalExtensions::OpenWindow<runtime::game::ui::windows::GameHudWindow>(
      *_signalBus, simple_ui::EWindowLayer::Local);
  if (_analytics) {
    // A failed report is logged and goes no further, so the level starts all the same.
    try {
      _analytics->SendRequest("level_start");
    } catch (const std::exception& e) {
      engine::log::error(std::string("[LevelStartSystem] \"level_start\" failed: ") + e.what());
    }
  }
  for (size_t c = 0, nc = _cameras.count(); c < nc; ++c) {
    auto* camera = ViewOf<views::CameraView>(_cameras.get<LinkComponent>(c));
    // The knight is placed inside the camera walk, so this needs at least one linked camera
    // entity. Its view may be missing: then only the attaching is skipped.
    for (size_t p = 0, np = _player.count(); p < np; ++p) {
      auto* knight = ViewOf<views::PlayerView>(_player.get<LinkComponent>(p));
      if (!knight) continue;
      if (camera && knight->CameraPivot()) {
        // The camera becomes a child of the pivot, and the zero offset and identity rotation put
        // it exactly there, so it follows the knight from now on.
        camera->Transform().setParent(knight->CameraPivot(), false);
        camera->Transform().setLocalPosition(engine::Vec3(0.f));
        camera->Transform().setLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
      }
      const engine::Transform& start = _screenVariables->GetTransformPoint(utils::ScreenVariables::PLAYER_START);
      knight->Transform().setPositionAndRotation(start.position(), start.rotation());
      if (engine::nav::NavAgent* agent = knight->GetAgent()) {
        agent->setEnabled(true);
        // The agent is moved to the same point as the view, so that the two agree on where the
        // knight stands.
        agent->warp(start.position());
        agent->autoTraverseOffMeshLink = false;  // links are crossed along their curves by the game
      }
    }
  }
  for (size_t i = 0, n = _fighters.count(); i < n; ++i) {
    if (_fighters.entity(i).has<IsHpRestoredComponent>()) continue;  // the snapshot's health stands
    if (auto* fighter = ViewOf<views::IHasHp>(_fighters.get<LinkComponent>(i)))
      _fighters.get<HpComponent>(i).Value = fighter->GetStartHp();
  }
  for (size_t p = 0, np = _player.count(); p < np; ++p) {
    auto* knight = ViewOf<views::PlayerView>(_player.get<LinkComponent>(p));
    if (!knight) continue;
    knight->DoSwordIdle();
    knight->DoShieldIdle();
    // has() is asked first because get() would add a missing component; a knight without health
    // shows 0.
    const int32_t hp = _player.entity(p).has<HpComponent>() ? _player.entity(p).get<HpComponent>().Value : 0;
    _signalBus->fire(runtime::signals::SignalHpBarUpdate{hp, {0.f, 0.f}});
  }
}

}  // namespace ecs::game::systems

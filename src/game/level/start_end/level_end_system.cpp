/*
 * Reacts to a stage change by running the matching ending, then shuts itself off and removes the
 * saved state. Execute picks the handler; both handlers finish by opening a window through the
 * signal bus. The losing one first looks up the camera and the knight through their links.
 */
#include "game/level/start_end/level_end_system.hpp"

#include "ecs/utils/game_extensions.hpp"
#include "ecs/views/camera_view.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/util/view_of.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "tween/transform_tweens.hpp"

namespace ecs::game::systems {

using namespace components;
using ::game::combat::util::ViewOf;

void LevelEndSystem::Execute(entities::Entity entity) {
  // The first ending wins: a Lose that follows a Complete does nothing.
  if (_disable) return;
  const EGameStage stage = entity.get<ChangeStageComponent>().Value;
  if (stage == EGameStage::Complete)
    HandleLevelComplete();
  else if (stage == EGameStage::Lose)
    HandleLevelLose();
  else
    return;
  // Reached only after Complete or Lose; a change to Play returns above and leaves the system
  // ready for the real ending.
  _disable = true;
  // Files removed at once (a write still running finishes first and is then removed too).
  if (_gameState) _gameState->Remove();
}

void LevelEndSystem::HandleLevelComplete() {
  utils::GameExtensions::CreateParticle(world(), CONFETTI, engine::Vec3(0.f, 1.f, 0.f), engine::Quat(1.f, 0.f, 0.f, 0.f),
                                        CONFETTI_LIFE);
  simple_ui::signals::SignalExtensions::OpenWindow<runtime::game::ui::windows::LevelCompleteWindow>(
      *_signalBus, simple_ui::EWindowLayer::Local);
}

void LevelEndSystem::HandleLevelLose() {
  engine::Transform* camera = nullptr;
  // With several camera views the last one in the filter is used.
  for (size_t c = 0, nc = _cameras.count(); c < nc; ++c)
    if (auto* view = ViewOf<views::CameraView>(_cameras.get<LinkComponent>(c))) camera = &view->Transform();
  if (camera) {
    for (size_t p = 0, np = _player.count(); p < np; ++p) {
      auto* knight = ViewOf<views::PlayerView>(_player.get<LinkComponent>(p));
      // Without a CameraDeath point the camera stays where it is, and the game over window still
      // opens.
      if (!knight || !knight->CameraDeath()) continue;
      // Move and turn share one duration, so they end together.
      tween::worldMove(*camera, knight->CameraDeath()->position(), DEATH_CAMERA_TIME);
      tween::worldRotate(*camera, knight->CameraDeath()->rotation(), DEATH_CAMERA_TIME);
    }
  }
  simple_ui::signals::SignalExtensions::OpenWindow<runtime::game::ui::windows::GameOverWindow>(
      *_signalBus, simple_ui::EWindowLayer::Local);
}

}  // namespace ecs::game::systems

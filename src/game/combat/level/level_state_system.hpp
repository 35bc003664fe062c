/*
 * Reacts to EventChangeLevelStateComponent: the enemy and player systems write the wanted
 * ELevelState into that component on the level entity, and this class takes it up through Execute,
 * so those systems need no pointer to it. An entity carries one such component, so a second
 * request written before the first is taken up replaces it. The filters are bound through
 * InjectFilters, while the vibration service, the assist and the cues come in through the
 * constructor.
 */
#pragma once
// The referee of the exchange: enters each requested level state and drives the knight's view, the
// camera, the vibration, the hit effects, the fight cues and the current enemy from it.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "di/inject.hpp"
#include "ecs/core/reactive_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "game/combat/cues/fight_cues.hpp"
#include "game/combat/level/parry_timing.hpp"
#include "orb_utils/vibration/vibration_service.hpp"

namespace ecs::views {
class PlayerView;
}

namespace ecs::game::systems::combat {

class LevelStateSystem : public core::ReactiveSystem<components::EventChangeLevelStateComponent> {
 public:
  using Inject = di::Inject<di::Opt<orb_utils::vibration::IVibrationService>, di::Opt<::game::combat::IParryAssist>,
                            di::Opt<::game::combat::cues::IFightCues>>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  // The assist and the cues may be left out and are then null. The vibration service has to be
  // passed, but it is injected as optional too.
  explicit LevelStateSystem(std::shared_ptr<orb_utils::vibration::IVibrationService> vibrationService,
                            std::shared_ptr<::game::combat::IParryAssist> assist = nullptr,
                            std::shared_ptr<::game::combat::cues::IFightCues> cues = nullptr)
      : _vibrationService(std::move(vibrationService)), _assist(std::move(assist)), _cues(std::move(cues)) {}

  void Execute(entities::Entity entity) override;

  // Hands out the member itself, not a copy, so a caller sees later changes and must not keep
  // iterators across them.
  const std::deque<entities::Entity>& Queue() const { return _sortedEntities; }

 protected:
  void InjectFilters(entities::World& world) override;

 private:
  void Stop(entities::Entity entity);
  void SetCurrentMove(entities::Entity entity);
  void ContrAttack();
  void PunchCamera(float back, float pitchDegrees);
  void RequestCurrent(components::ENpcState state);
  bool HasLiveCurrent() const;
  bool AnyCurrentIn(components::ENpcState state) const;
  static bool Fightable(const entities::Entity& enemy);

  void Vibrate(int64_t milliseconds) const;
  void Cue(::game::combat::cues::EFightCue cue, engine::Transform* fighter) const;

  std::shared_ptr<orb_utils::vibration::IVibrationService> _vibrationService;
  std::shared_ptr<::game::combat::IParryAssist> _assist;  // none: no assist
  std::shared_ptr<::game::combat::cues::IFightCues> _cues;  // told beside each vibration of the exchange
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
  entities::Filter<entities::Inc<components::CameraComponent, components::LinkComponent>> _camera;
  entities::Filter<entities::Inc<components::NpcComponent, components::LinkComponent, components::ActivatedComponent>>
      _npcs;
  // Entering ENpcState::Death deletes CurrentNpcComponent at once, so a dying enemy leaves this
  // filter while its body still waits 1.3 s and then sinks for 0.7 s.
  entities::Filter<entities::Inc<components::NpcComponent, components::LinkComponent, components::CurrentNpcComponent>>
      _currentNpc;
  // Borrowed, not owned: it must not outlive the view it points to.
  views::PlayerView* _playerView = nullptr;
  views::ViewCaster<views::PlayerView> _asPlayer;  // every request: no cross-cast per run
  entities::Entity _playerEntity;
  std::vector<entities::Entity> _activatedEntities;
  std::deque<entities::Entity> _sortedEntities;  // empty until the first Stop
};

}  // namespace ecs::game::systems::combat

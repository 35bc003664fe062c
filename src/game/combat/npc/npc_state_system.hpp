#pragma once
// Enters each requested enemy state: animation parameters, effects, delays and the requests to the
// level's combat state that follow from it. Each request is handled once, in the order of the list,
// and then deleted; one made during the run for an enemy already handled waits for the next run.
#include <memory>

#include "di/inject.hpp"
#include "di/signal_bus.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/views/view_caster.hpp"
#include "engine/anim/animator.hpp"


namespace ecs::views {
class PlayerView;
class NpcView;
}  // namespace ecs::views

namespace ecs::game::systems::combat {

class NpcStateSystem : public core::IEcsUpdateSystem {
 public:
  using Inject = di::Inject<di::Opt<di::SignalBus>>;
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  static constexpr int STAGE = engine::anim::Animator::stringToHash("Stage");
  static constexpr int ATTACK_VALUE = engine::anim::Animator::stringToHash("AttackValue");
  static constexpr int ATTACK_SPEED = engine::anim::Animator::stringToHash("AttackSpeed");

  // "Stage" values of the enemies' animators.
  static constexpr int STAGE_NEUTRAL = 0, STAGE_WALK = 1, STAGE_ATTACK = 2, STAGE_STAGGER = 3, STAGE_HURT = 4,
                       STAGE_DEATH = 5;
  static constexpr int ATTACK_VARIANTS = 4;
  static constexpr float CONSEQUENCE_WAIT = 0.4f;
  static constexpr float DEATH_SINK_DELAY = 1.3f;
  static constexpr float DEATH_SINK_TIME = 0.7f;
  static constexpr float DEATH_SINK_DEPTH = 1.f;

  explicit NpcStateSystem(std::shared_ptr<di::SignalBus> signalBus) : _signalBus(std::move(signalBus)) {}

  void inject(entities::World& world) override;
  void run() override;

  int ParryDmgMult() const { return _parryDmgMult; }

 private:
  using Requests = entities::Filter<entities::Inc<components::EventChangeNpcStateComponent>>;
  // What a handled request holds until the walk ends (no request carries it).
  static constexpr components::ENpcState HANDLED = static_cast<components::ENpcState>(-1);

  // The pools a request reads, looked up once per run (null while there is none).
  struct Pools {
    entities::Pool<components::NpcComponent>* npcs;
    entities::Pool<components::LinkComponent>* links;
  };
  template <class T>
  entities::Pool<T>* PoolOf() const {
    return static_cast<entities::Pool<T>*>(_world->findPool(entities::knownTypeIndexOf<T>()));
  }

  void BeforeWalk();
  void Execute(entities::Entity entity, components::ENpcState requested, const Pools& pools);
  static void ReportNoView(components::ENpcState requested);
  // How many requests from the front of the list are marked handled.
  size_t HandledPrefix(size_t count) const;
  // Deletes the handled requests; `allHandled` when the walk saw every request of the list handled.
  void DropHandled(bool allHandled);
  bool EnterPlain(components::ENpcState state, views::NpcView* view);
  void Enter(entities::Entity entity, components::ENpcState state, views::NpcView* view);
  void SetStage(views::NpcView* view, int stage);
  void RequestLevel(components::ELevelState state);
  components::ELevelState StoredLevelState() const;

  std::shared_ptr<di::SignalBus> _signalBus;
  entities::World* _world = nullptr;
  Requests _requests;
  entities::Filter<entities::Inc<components::PlayerComponent, components::LinkComponent>> _player;
  entities::Filter<entities::Inc<components::LevelStateComponent>, entities::Exc<components::PlayerComponent>>
      _levelState;
  entities::Entity _levelEntity;
  views::PlayerView* _playerView = nullptr;
  views::NpcView* _npcView = nullptr;
  views::ViewCaster<views::NpcView> _npcCaster;
  views::ViewCaster<views::PlayerView> _playerCaster;
  bool _isPerfectParry = false;
  int32_t _parryDmgMult = 3;
};

}  // namespace ecs::game::systems::combat

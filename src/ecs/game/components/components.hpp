#pragma once
// Every component of the game's entities: plain values, changed in place. The only references
// they hold are to views, strings and callbacks, none of them owned.
#include <functional>
#include <stdexcept>
#include <string>

#include "di/type_name.hpp"
#include "ecs/game/components/enums.hpp"
#include "ecs/game/components/timer.hpp"
#include "ecs/utils/uid.hpp"
#include "ecs/views/ilinkable.hpp"
#include "engine/core/math.hpp"
#include "entities/world.hpp"

namespace ecs::views {
class NavMeshLinkView;
}

namespace ecs::game::components {

// ---- identity, template and placement ----
struct UIdComponent {
  utils::Uid Value;
};
struct PrefabComponent {
  std::string Value;
};
struct PositionComponent {
  engine::Vec3 Value{0.f};
};
struct RotationComponent {
  engine::Quat Value{1.f, 0.f, 0.f, 0.f};
};
struct LinkComponent {
  views::ILinkable* View = nullptr;
  // The view as a T: null without a view; a view of another type is the caller's fault.
  template <class T>
  T* Get() const {
    if (!View) return nullptr;
    if (auto* t = dynamic_cast<T*>(View)) return t;
    throw std::logic_error("[LinkComponent] Invalid cast: the linked view is not a " + di::typeName<T>());
  }
};
struct EventSetPositionComponent {
  engine::Vec3 Value{0.f};
};
struct EventSetRotationComponent {
  engine::Quat Value{1.f, 0.f, 0.f, 0.f};
};

// ---- game stage, time and clean-up ----
struct GameStageComponent {
  EGameStage Value = EGameStage::Start;
};
struct ChangeStageComponent {
  EGameStage Value = EGameStage::Start;
};
struct TimerComponent {
  Timer Value;
};
struct TimerTickEventComponent {
  int32_t Second = 0;
};
template <class T>
struct ListenerComponent {
  std::function<void(T)> Action;
};
struct IsDestroyedComponent {};
struct IsDelayCleanUpComponent {
  float Delay = 0.f;
};
struct SaveGameEventComponent {};
struct EventLevelStartComponent {};

// ---- input ----
struct InputComponent {};
struct PointerDownComponent {
  engine::Vec2 Position{0.f};
};
struct PointerDragComponent {
  engine::Vec3 Position{0.f};
};
struct PointerUpComponent {
  engine::Vec2 Position{0.f};
};
struct EventInputDownComponent {
  engine::Vec2 Down{0.f};
};
struct EventInputHoldAndDragComponent {
  engine::Vec2 Down{0.f};
  engine::Vec2 Drag{0.f};
};
struct EventInputUpComponent {
  engine::Vec2 Up{0.f};
};

// ---- knight, camera, enemies and combat ----
struct PlayerComponent {};
struct CameraComponent {};
struct HpComponent {
  int32_t Value = 0;
};
// The health came from a snapshot: the level's start keeps it instead of filling it.
struct IsHpRestoredComponent {};
struct EventTakeDamageComponent {
  int32_t Value = 0;
};
struct EventInitDeathComponent {};
struct DeadComponent {};
struct LevelStateComponent {
  ELevelState State = ELevelState::Start;
};
struct EventChangeLevelStateComponent {
  ELevelState State = ELevelState::Start;
};
struct NpcComponent {
  ENpcState State = ENpcState::Idle;
};
struct EventChangeNpcStateComponent {
  ENpcState State = ENpcState::Idle;
};
struct CurrentNpcComponent {};
struct ActivatedComponent {};
struct InteractWithTriggerComponent {};
struct DistanceTriggerComponent {};
struct EventTriggerActivateComponent {};

// ---- navigation and effects ----
struct NavMeshLinkComponent {
  float Duration = 0.f;
};
struct EventOnNavMeshLinkComponent {
  views::NavMeshLinkView* LinkView = nullptr;
  engine::Vec3 From{0.f};
  engine::Vec3 To{0.f};
};
struct ParticleComponent {
  engine::Vec3 Pos{0.f};
};
struct IsAvailableComponent {};
// Marker of listener components.
struct IListener {};
struct IsAvailableListenerComponent : IListener {
  std::function<void(bool)> Value;
};

}  // namespace ecs::game::components

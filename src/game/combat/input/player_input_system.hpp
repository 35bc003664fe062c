#pragma once
// Turns the touchpad's pointer components into the frame's press, hold and release events on the
// input entity, while the stage is Play.
#include "di/inject.hpp"
#include "ecs/core/ecs_update_system.hpp"
#include "ecs/game/components/components.hpp"
#include "engine/core/math.hpp"
#include "entities/world.hpp"

namespace ecs::game::systems::combat {

class PlayerInputSystem : public core::IEcsUpdateSystem {
 public:
  using Interfaces = di::Interfaces<core::IEcsUpdateSystem, entities::IRunSystem, entities::ISystem>;

  void inject(entities::World& world) override;
  void run() override;

  bool Pressed() const { return _pressed; }

 private:
  void Press();
  void Release();
  void Hold();

  entities::World* _world = nullptr;
  entities::Filter<entities::Inc<components::GameStageComponent>> _gameStage;
  entities::Filter<entities::Inc<components::PointerDownComponent>> _pointerDown;
  entities::Filter<entities::Inc<components::PointerUpComponent>> _pointerUp;
  entities::Filter<entities::Inc<components::PointerDragComponent>> _pointerDrag;
  entities::Filter<entities::Inc<components::InputComponent>> _input;
  bool _pressed = false;
  bool _released = true;
  // A release seen while the stage was not Play (pause, focus loss): it ends the press in the first
  // Play frame instead of being lost with the finger counted down.
  bool _releasePending = false;
  engine::Vec2 _pointerDownValueScreen{0.f};
  engine::Vec2 _pointerDragValueScreen{0.f};
  engine::Vec2 _pointerUpValueScreen{0.f};
};

}  // namespace ecs::game::systems::combat

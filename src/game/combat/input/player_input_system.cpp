/*
 * Carries one press across frames and turns it into events on the entities with an InputComponent.
 * The frame of a press gets a down event and, if the finger stays, a hold; later frames get a hold
 * each, and the end of the press gets a single up. _pressed says whether a finger is down,
 * _released whether the up has been sent.
 */
#include "game/combat/input/player_input_system.hpp"

namespace ecs::game::systems::combat {

using namespace components;

void PlayerInputSystem::inject(entities::World& world) {
  _world = &world;
  _gameStage = world.filter<entities::Inc<GameStageComponent>>();
  _pointerDown = world.filter<entities::Inc<PointerDownComponent>>();
  _pointerUp = world.filter<entities::Inc<PointerUpComponent>>();
  _pointerDrag = world.filter<entities::Inc<PointerDragComponent>>();
  _input = world.filter<entities::Inc<InputComponent>>();
}

void PlayerInputSystem::run() {
  if (_gameStage.empty()) return;
  if (_gameStage.get<GameStageComponent>(0).Value != EGameStage::Play) {
    // Presses are dropped; a release of a held press is kept for the first Play frame.
    for (size_t i = 0, n = _pointerUp.count(); i < n; ++i) {
      // A release without a press known here has nothing to end, so it isn't kept.
      if (!_pressed) continue;
      _releasePending = true;
      _pointerUpValueScreen = _pointerUp.get<PointerUpComponent>(i).Position;
    }
    return;
  }
  // Must come before the downs are read: a new down in this frame sets _pressed again and starts a
  // fresh press. Without one, the branch for no press below sends the up with the position stored
  // outside Play.
  if (_releasePending) {
    _releasePending = false;
    _pressed = false;
  }
  for (size_t i = 0, n = _pointerDown.count(); i < n; ++i) {
    _pressed = true;
    _released = false;
    _pointerDownValueScreen = _pointerDown.get<PointerDownComponent>(i).Position;
    // Until the first drag arrives, Hold then reports the same point for Down and Drag, that is,
    // no movement.
    _pointerDragValueScreen = _pointerDownValueScreen;
    Press();
  }
  // Read after the downs, so a tap that begins and ends within one frame sends a down and an up
  // but no hold.
  for (size_t i = 0, n = _pointerUp.count(); i < n; ++i) {
    _pressed = false;
    _pointerUpValueScreen = _pointerUp.get<PointerUpComponent>(i).Position;
  }
  if (!_pressed) {
    // Starts out true, so no up is sent before the first press.
    if (_released) return;
    Release();
    _released = true;
    return;
  }
  for (size_t i = 0, n = _pointerDrag.count(); i < n; ++i) {
    const engine::Vec3& p = _pointerDrag.get<PointerDragComponent>(i).Position;
    _pointerDragValueScreen = engine::Vec2(p.x, p.y);
  }
  Hold();
}

void PlayerInputSystem::Press() {
  auto lock = _input.lock();
  for (size_t i = 0, n = _input.count(); i < n; ++i)
    _input.entity(i).get<EventInputDownComponent>().Down = _pointerDownValueScreen;
}

void PlayerInputSystem::Release() {
  auto lock = _input.lock();
  for (size_t i = 0, n = _input.count(); i < n; ++i)
    _input.entity(i).get<EventInputUpComponent>().Up = _pointerUpValueScreen;
}

void PlayerInputSystem::Hold() {
  auto lock = _input.lock();
  for (size_t i = 0, n = _input.count(); i < n; ++i) {
    auto& hold = _input.entity(i).get<EventInputHoldAndDragComponent>();
    hold.Drag = _pointerDragValueScreen;
    hold.Down = _pointerDownValueScreen;
  }
}

}  // namespace ecs::game::systems::combat

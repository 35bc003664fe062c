/*
 * Turns one entity into a snapshot record and back, and gives the record its stored JSON form.
 * WriteState copies the components an entity has, and ReadState puts the present members back,
 * adding components the entity lacks.
 */
#include "ecs/save/game_state.hpp"

#include "ecs/core/event_components.hpp"
#include "ecs/game/components/components.hpp"

// Stored shapes of the identifier ({"_value": n}) and the timer; found by the codec through lookup.
namespace ecs::utils {
template <class V>
void visitFields(V& v, Uid& uid) {
  // The visitor works on a local copy: reading 7 over an identifier of 3 leaves 7 here, so the
  // identifier is rebuilt from it.
  int32_t value = uid.Value();
  v("_value", value);
  if (value != uid.Value()) uid = Uid(value);  // the writer never assigns
}
}  // namespace ecs::utils

namespace ecs::game::components {
template <class V>
void visitFields(V& v, Timer& timer) {
  v("Hours", timer.Hours);
  v("Minutes", timer.Minutes);
  v("Seconds", timer.Seconds);
}
}  // namespace ecs::game::components

#include "persistence/json/json_codec.hpp"

ORB_UTILS_DEFINE_RECORD_CODEC(runtime::services::game_state::data::GameState)

namespace runtime::services::game_state::data {

using namespace ecs::game::components;

// Expects a fresh record: a member whose component is missing is left untouched rather than
// cleared.
void SaveState::WriteState(entities::Entity entity) {
  if (entity.has<TimerComponent>()) Timer = entity.get<TimerComponent>().Value;
  if (entity.has<PositionComponent>()) Position = entity.get<PositionComponent>().Value;
  if (entity.has<PrefabComponent>()) Prefab = entity.get<PrefabComponent>().Value;
  if (entity.has<RotationComponent>()) Rotation = entity.get<RotationComponent>().Value;
  if (entity.has<UIdComponent>()) Uid = entity.get<UIdComponent>().Value;
  if (entity.has<HpComponent>()) Hp = entity.get<HpComponent>().Value;
  // Particles carry IsDelayCleanUpComponent too, so the trigger component is checked as well.
  Spent = entity.has<DistanceTriggerComponent>() && entity.has<IsDelayCleanUpComponent>();
}

void SaveState::ReadState(entities::Entity entity) const {
  if (Timer) entity.get<TimerComponent>().Value = *Timer;
  if (Position) entity.get<PositionComponent>().Value = *Position;
  if (Rotation) entity.get<RotationComponent>().Value = *Rotation;
  if (Uid) entity.get<UIdComponent>().Value = *Uid;
  if (Hp) {
    entity.get<HpComponent>().Value = *Hp;
    entity.get<IsHpRestoredComponent>();
  }
  // Entities linked to views already in the scene have no template, so they skip this and get no
  // add event.
  if (Prefab) {
    entity.get<PrefabComponent>().Value = *Prefab;
    entity.get<ecs::core::EventAddComponent<PrefabComponent>>();
  }
}

}  // namespace runtime::services::game_state::data

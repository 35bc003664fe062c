#pragma once
// What a delayed enemy action checks before it acts: the enemy still exists, is the current one and
// is still in the state the delay started from.
#include "ecs/game/components/components.hpp"
#include "entities/entity.hpp"

namespace game::combat::npc {

inline bool StillIn(const entities::Entity& enemy, ecs::game::components::ENpcState state) {
  using namespace ecs::game::components;
  return enemy.isAlive() && enemy.has<CurrentNpcComponent>() && enemy.has<NpcComponent>() &&
         !enemy.has<IsDestroyedComponent>() && enemy.get<NpcComponent>().State == state;
}

}  // namespace game::combat::npc

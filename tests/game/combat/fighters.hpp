#pragma once
// Fighters for the combat tests: a view with health that can die, as the knight's and the enemies'
// views are, and the entities the level's factories would give them.
#include <cstdint>
#include <string>

#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/views/linkable_view.hpp"
#include "engine/core/object.hpp"
#include "game/combat/views/fighter_views.hpp"

namespace combat_test {

class TestFighterView : public ecs::views::LinkableView, public ecs::views::IHasHp, public ecs::views::ICanDie {
 public:
  int32_t GetStartHp() const override { return _startHp; }
  int32_t _startHp = 1;
};

// A knight (PlayerComponent) or an enemy (NpcComponent) with its health already set.
inline entities::Entity makeFighter(entities::World& world, bool knight, int32_t hp, const std::string& name) {
  using namespace ecs::game::components;
  engine::Object* o = engine::Object::create(name);
  auto& view = o->addComponent<TestFighterView>();
  view._startHp = hp;
  entities::Entity e = world.create();
  if (knight) {
    e.get<PlayerComponent>();
    e.get<InteractWithTriggerComponent>();
  } else {
    e.get<NpcComponent>();
  }
  e.get<HpComponent>().Value = hp;
  ecs::utils::EcsExtensions::LinkView(e, &view);
  return e;
}

}  // namespace combat_test

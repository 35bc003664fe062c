/*
 * Builds a level's starting entities, and particles on demand. The camera and player name a
 * template and fire its add event, while enemies, triggers and mesh links are tied to views found
 * in the loaded scenes.
 */
#include "ecs/utils/game_extensions.hpp"

#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace ecs::utils {

using namespace game::components;

// Identifiers are drawn in call order: camera, player, enemies, triggers, then mesh links. A
// snapshot's records are matched to entities by identifier, so reordering these calls or adding
// one in between can pair old records with the wrong entities. Input and level state draw none and
// are not saved.
void GameExtensions::CreateEcsEntities(entities::World& world) {
  CreateInput(world);
  CreateLevelState(world);
  CreateCamera(world);
  CreatePlayer(world);
  CreateNpcs(world);
  CreateDistanceTriggers(world);
  CreateNavMeshLinks(world);
}

entities::Entity GameExtensions::CreateInput(entities::World& world) {
  entities::Entity e = world.create();
  e.get<InputComponent>();
  return e;
}

entities::Entity GameExtensions::CreateLevelState(entities::World& world) {
  entities::Entity e = world.create();
  e.get<LevelStateComponent>().State = ELevelState::Start;
  return e;
}

entities::Entity GameExtensions::CreateCamera(entities::World& world) {
  entities::Entity e = world.create();
  e.get<UIdComponent>().Value = UidGenerator::Next();
  EcsExtensions::GetAndFire<CameraComponent>(e);
  EcsExtensions::GetAndFire<PrefabComponent>(e).Value = "Camera";
  return e;
}

entities::Entity GameExtensions::CreatePlayer(entities::World& world) {
  entities::Entity e = world.create();
  e.get<UIdComponent>().Value = UidGenerator::Next();
  e.get<PlayerComponent>();
  // When a snapshot record holds a health, ReadState overwrites this zero and adds
  // IsHpRestoredComponent.
  e.get<HpComponent>().Value = 0;
  EcsExtensions::GetAndFire<PrefabComponent>(e).Value = "Player";
  e.get<InteractWithTriggerComponent>();
  return e;
}

void GameExtensions::CreateNpcs(entities::World& world) {
  // Looking the enemy view up by its registered name avoids depending on its class here.
  const auto* entry = engine::ComponentRegistry::instance().find(NPC_VIEW_TYPE);
  if (!entry) return;  // no enemy behaviour in this build: no enemy views either
  for (views::LinkableView* view : engine::scenes().findObjectsOfType<views::LinkableView>(true)) {
    // The search returns every kind of linkable view, so triggers and mesh links must be filtered
    // out.
    if (!entry->isInstance(*view)) continue;
    entities::Entity e = world.create();
    e.get<UIdComponent>().Value = UidGenerator::Next();
    e.get<NpcComponent>().State = ENpcState::Idle;
    e.get<HpComponent>().Value = 0;
    // The view already stands in the scene, so the entity gets no PrefabComponent.
    EcsExtensions::LinkView(e, view);
  }
}

void GameExtensions::CreateDistanceTriggers(entities::World& world) {
  for (views::DistanceTriggerView* view : engine::scenes().findObjectsOfType<views::DistanceTriggerView>(true)) {
    entities::Entity e = world.create();
    e.get<UIdComponent>().Value = UidGenerator::Next();
    e.get<DistanceTriggerComponent>();
    EcsExtensions::LinkView(e, view);
  }
}

void GameExtensions::CreateNavMeshLinks(entities::World& world) {
  for (views::NavMeshLinkView* view : engine::scenes().findObjectsOfType<views::NavMeshLinkView>(true)) {
    entities::Entity e = world.create();
    // Having an identifier also puts the link into each snapshot, although it has no state of its
    // own.
    e.get<UIdComponent>().Value = UidGenerator::Next();
    EcsExtensions::LinkView(e, view);
  }
}

entities::Entity GameExtensions::CreateParticle(entities::World& world, const std::string& prefabName,
                                                const engine::Vec3& position, const engine::Quat& rotation,
                                                float delay) {
  // No identifier is given, so a particle is never saved.
  entities::Entity e = world.create();
  EcsExtensions::GetAndFire<PrefabComponent>(e).Value = prefabName;
  EcsExtensions::GetAndFire<ParticleComponent>(e).Pos = position;
  EcsExtensions::AddTimer<IsDelayCleanUpComponent>(e).Delay = delay;
  // The view is not there yet at this point, so the placement waits on the entity as events.
  e.get<EventSetPositionComponent>().Value = position;
  e.get<EventSetRotationComponent>().Value = rotation;
  return e;
}

// Gives the null entity before CreateInput has run.
entities::Entity GameExtensions::GetInput(entities::World& world) {
  return EcsExtensions::GetEntity<InputComponent>(world);
}

}  // namespace ecs::utils

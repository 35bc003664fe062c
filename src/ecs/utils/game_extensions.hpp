#pragma once
// Factories that build a level's entities from the loaded scene.
#include <string>

#include "engine/core/math.hpp"
#include "entities/world.hpp"

namespace ecs::utils {

struct GameExtensions {
  // Enemy views are found by this registered component name; their type lives with the
  // enemies' behaviour, above this library.
  static constexpr const char* NPC_VIEW_TYPE = "NpcView";

  static void CreateEcsEntities(entities::World& world);
  static entities::Entity CreateInput(entities::World& world);
  static entities::Entity CreateLevelState(entities::World& world);
  static entities::Entity CreateCamera(entities::World& world);
  static entities::Entity CreatePlayer(entities::World& world);
  static void CreateNpcs(entities::World& world);
  static void CreateDistanceTriggers(entities::World& world);
  static void CreateNavMeshLinks(entities::World& world);
  static entities::Entity CreateParticle(entities::World& world, const std::string& prefabName,
                                         const engine::Vec3& position, const engine::Quat& rotation, float delay);
  static entities::Entity GetInput(entities::World& world);
};

}  // namespace ecs::utils

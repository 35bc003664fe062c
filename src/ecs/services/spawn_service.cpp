/*
 * Creates an entity's view by looking up its template by name and instantiating it through the
 * container. The view is returned unlinked: nothing here touches the entity's LinkComponent.
 */
#include "ecs/services/spawn_service.hpp"

#include <sstream>
#include <string>
#include <stdexcept>

#include "di/container.hpp"
#include "ecs/game/components/components.hpp"
#include "engine/core/object.hpp"

namespace ecs::services {

namespace {

// Shows the entity's id and generation, not its UIdComponent: id 12 in generation 3 gives
// "Entity-12:3".
std::string entityText(const entities::Entity& e) {
  std::ostringstream s;
  s << "Entity-" << e.id << ":" << e.generation;
  return s.str();
}

}  // namespace

SpawnService::SpawnService(di::Container& container, std::shared_ptr<database::objects::IPrefabsBase> prefabsBase)
    : _container(&container), _prefabsBase(std::move(prefabsBase)) {}

views::ILinkable* SpawnService::Spawn(entities::Entity entity) {
  // Checked first because get would add an empty PrefabComponent instead of failing.
  if (!entity.has<game::components::PrefabComponent>())
    throw std::runtime_error("[SpawnService] Can't instantiate entity with uid: " + entityText(entity));
  const std::string& name = entity.get<game::components::PrefabComponent>().Value;
  auto tpl = _prefabsBase->Get(name);
  if (!tpl)
    throw std::runtime_error("[SpawnService] Can't instantiate entity with uid: " + entityText(entity) + " (prefab '" +
                             name + "' has no template)");
  return InstantiateLinkable(*tpl);
}

views::ILinkable* SpawnService::InstantiateLinkable(const engine::TemplateAsset& tpl) {
  engine::Object* root = _container->instantiatePrefab(tpl, nullptr);
  // Drops the placement the root came with; the caller has to position the view afterwards.
  root->transform().setPositionAndRotation(engine::Vec3(0.f), engine::Quat(1.f, 0.f, 0.f, 0.f));
  return root->getComponent<views::ILinkable>();
}

}  // namespace ecs::services

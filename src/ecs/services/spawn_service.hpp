#pragma once
// Creates the views of entities from the template catalogue.
#include <memory>

#include "di/inject.hpp"
#include "data/prefabs_base.hpp"
#include "ecs/views/ilinkable.hpp"
#include "entities/entity.hpp"

namespace di {
class Container;
}

namespace ecs::services {

template <class TEntity, class TObject>
class ISpawnService {
 public:
  virtual ~ISpawnService() = default;
  virtual TObject* Spawn(TEntity entity) = 0;
};

class SpawnService : public ISpawnService<entities::Entity, views::ILinkable> {
 public:
  using Inject = di::Inject<di::Container, database::objects::IPrefabsBase>;
  using Interfaces = di::Interfaces<ISpawnService<entities::Entity, views::ILinkable>>;

  SpawnService(di::Container& container, std::shared_ptr<database::objects::IPrefabsBase> prefabsBase);

  // The view named by the entity's PrefabComponent, injected; null when the template has none.
  views::ILinkable* Spawn(entities::Entity entity) override;
  views::ILinkable* InstantiateLinkable(const engine::TemplateAsset& tpl);

 private:
  di::Container* _container;
  std::shared_ptr<database::objects::IPrefabsBase> _prefabsBase;
};

}  // namespace ecs::services

#pragma once
// The contract of a view: one engine object linked to one entity.
#include "entities/entity.hpp"

namespace engine {
class Transform;
namespace nav {
class NavAgent;
}
}  // namespace engine

namespace ecs::views {

class ILinkable {
 public:
  virtual ~ILinkable() = default;
  virtual int Hash() const = 0;
  virtual engine::Transform& Transform() const = 0;
  virtual int InstanceId() const = 0;
  // Remembers the entity this view stands for (and does view-specific set-up).
  virtual void Link(entities::Entity entity) = 0;
  virtual void DestroyObject() = 0;
};

// Views that walk the navigation mesh.
class IHasNavMeshAgent : public virtual ILinkable {
 public:
  virtual engine::nav::NavAgent* GetAgent() const = 0;
};

}  // namespace ecs::views

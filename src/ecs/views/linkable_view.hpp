#pragma once
// Base of every view: a behaviour on a scene object, linked to one entity.
#include "ecs/views/ilinkable.hpp"
#include "engine/core/object.hpp"

namespace ecs::views {

class LinkableView : public engine::Component, public virtual ILinkable {
 public:
  static constexpr const char* TypeName = "LinkableView";

  entities::Entity Entity;

  int Hash() const override;
  engine::Transform& Transform() const override { return transform(); }
  int InstanceId() const override { return object().instanceId(); }
  void Link(entities::Entity entity) override { Entity = entity; }
  // Destroys the object that carries the view, children included (at the end of the frame).
  void DestroyObject() override { object().destroy(); }
};

}  // namespace ecs::views

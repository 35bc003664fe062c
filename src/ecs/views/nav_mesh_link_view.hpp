#pragma once
// A navigation link the knight crosses along a curve in a set time.
#include "ecs/views/linkable_view.hpp"
#include "engine/anim/animation_curve.hpp"

namespace ecs::views {

class NavMeshLinkView : public LinkableView {
 public:
  static constexpr const char* TypeName = "NavMeshLinkView";

  // Also gives the entity the link's crossing time.
  void Link(entities::Entity entity) override;
  float GetDuration() const { return _duration; }
  const engine::anim::AnimationCurve& GetPath() const { return _path; }

  // Scene fields.
  float _duration = 0.f;
  engine::anim::AnimationCurve _path;
};

}  // namespace ecs::views

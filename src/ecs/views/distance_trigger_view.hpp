#pragma once
// A point on the level that fires when the knight comes within its radius.
#include <vector>

#include "ecs/views/linkable_view.hpp"

namespace ecs::views {

class DistanceTriggerView : public LinkableView {
 public:
  static constexpr const char* TypeName = "DistanceTriggerView";

  const std::vector<engine::Object*>& GetUnlockable() const { return _unlockable; }
  const std::vector<engine::Object*>& GetLockable() const { return _lockable; }
  const std::vector<LinkableView*>& GetActivatedViews() const { return _activatedViews; }
  float GetTriggerDistance() const { return _triggerDistance; }

  // Scene fields.
  std::vector<engine::Object*> _unlockable;
  std::vector<engine::Object*> _lockable;
  std::vector<LinkableView*> _activatedViews;
  float _triggerDistance = 2.5f;

  // The radius as a wire sphere in the editor's colour.
  static constexpr float GIZMO_COLOR[4] = {1.f, 0.92f, 0.15f, 0.3f};
};

}  // namespace ecs::views

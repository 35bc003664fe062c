#pragma once
// Lists the raycast-target graphics of its canvas under a screen point, front to back.
// Derive to filter: call the base, then drop results from the list.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/event_data.hpp"

namespace engine::ui {

class UiSnapshot;

class GraphicRaycaster : public Component {
 public:
  // Graphics hidden by a zero alpha still block unless this is set.
  bool ignoreTransparent = false;

  // Appends this canvas's hits at data.position to `results` (topmost first within this call).
  virtual void raycast(const PointerEventData& data, std::vector<RaycastResult>& results);

  // Enabled ray casters in enable order.
  static const std::vector<GraphicRaycaster*>& all();

  void onEnable() override;
  void onDisable() override;

 protected:
  // The base hit test, for derived ray casters that want the plain list.
  void raycastGraphics(const UiSnapshot& snapshot, Vec2 screen, std::vector<RaycastResult>& results);
};

}  // namespace engine::ui

/*
 * Narrows the hits of one canvas after the standard ray cast, either dropping them all or keeping
 * those whose object id is listed.
 */
#include "simple_ui/ui_filter.hpp"

#include <algorithm>

namespace simple_ui {

// Adding an id twice does no harm to the look-up, and an empty list changes nothing.
void CustomGraphicRaycaster::SetFilter(const std::vector<int>& ids) { _filter.insert(_filter.end(), ids.begin(), ids.end()); }

void CustomGraphicRaycaster::raycast(const engine::ui::PointerEventData& data,
                                     std::vector<engine::ui::RaycastResult>& results) {
  // Only this canvas's hits are filtered; other canvases' ray casters share the list.
  const auto first = static_cast<std::ptrdiff_t>(results.size());
  // Appends to the list: with 3 hits already present and 2 added, `first` is 3 and just entries 3
  // and 4 are open to removal.
  GraphicRaycaster::raycast(data, results);
  if (_blockAll) {
    results.erase(results.begin() + first, results.end());
  } else if (!_filter.empty()) {
    results.erase(std::remove_if(results.begin() + first, results.end(),
                                 [this](const engine::ui::RaycastResult& r) {
                                   // A hit without an object has no id to match, so it is dropped
                                   // as well.
                                   return !r.object ||
                                          std::find(_filter.begin(), _filter.end(), r.object->instanceId()) ==
                                              _filter.end();
                                 }),
                  results.end());
  }
}

}  // namespace simple_ui

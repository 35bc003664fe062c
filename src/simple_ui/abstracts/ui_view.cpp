/*
 * Switches a view's object on and off, gathers the UI elements under it and places it among its
 * siblings.
 */
#include "simple_ui/abstracts/ui_view.hpp"

#include <algorithm>

namespace simple_ui::abstracts {

void UiView::Show() {
  // The object and the flag change before the hook, so OnShow sees the new state.
  object().setActive(true);
  _isShow = true;
  OnShow();
}

void UiView::Hide() {
  object().setActive(false);
  _isShow = false;
  OnHide();
}

std::vector<IUiElement*> UiView::GetUiElements() {
  std::vector<IUiElement*> out;
  object().walk(
      [&](engine::Object& o) {
        for (auto& c : o.components())
          if (!c->destroyed())
            if (auto* e = dynamic_cast<IUiElement*>(c.get())) out.push_back(e);
      },
      false);
  return out;
}

void UiView::SetOrder(int index) {
  engine::Transform* parent = transform().parent();
  if (!parent) return;
  // With four children, index 0 gives position 3, index 1 gives 2, and index 5 is clamped to 0.
  int last = static_cast<int>(parent->childCount()) - 1;
  transform().setSiblingIndex(std::clamp(last - index, 0, last));
}

void UiView::SetParent(engine::Transform* parent) { transform().setParent(parent, false); }

void UiView::Destroy() { object().destroy(); }

}  // namespace simple_ui::abstracts

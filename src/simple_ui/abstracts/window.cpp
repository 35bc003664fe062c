/*
 * Spreads a window's state over its controllers and combines their answers. SetState and Back
 * first update the stored state of every controller, and only then does ProcessState apply it to
 * the views.
 */
#include "simple_ui/abstracts/window.hpp"

namespace simple_ui::abstracts {

void WindowBase::SetState(const UiWindowState& state) {
  for (size_t i = 0; i < _controllers.size(); ++i)
    _controllers[i]->SetState(UiControllerState(state.IsActive(), state.InFocus(), static_cast<int32_t>(i)));
  ProcessState();
}

void WindowBase::Back() {
  for (auto& c : _controllers) c->Back();
  ProcessState();
}

// One refusal is enough; a controller without ICheckWindowBack counts as agreeing, so a window
// with no such controller returns true.
bool WindowBase::HasBack() const {
  for (auto& c : _controllers)
    if (auto* check = dynamic_cast<ICheckWindowBack*>(c.get()); check && !check->HasBack()) return false;
  return true;
}

bool WindowBase::Contains(const engine::Object& object) const {
  for (auto& c : _controllers) {
    engine::Object* view = c->ViewObject();
    // A controller without a living view cannot own the object.
    if (!view) continue;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
      if (&t->object() == view) return true;
  }
  return false;
}

std::vector<IUiElement*> WindowBase::GetUiElements() {
  std::vector<IUiElement*> out;
  for (auto& c : _controllers) {
    auto part = c->GetUiElements();
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

void WindowBase::ProcessState() {
  // Order first, so the first controller's view ends topmost, then show/hide and focus.
  for (auto& c : _controllers) c->ProcessStateOrder();
  for (auto& c : _controllers) c->ProcessState();
}

}  // namespace simple_ui::abstracts

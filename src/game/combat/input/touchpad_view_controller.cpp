/*
 * Binds itself to the view in Initialize, and the view's callbacks drive the rest. _tapCount folds
 * several fingers into one press, and _lastPosition keeps the latest point so that a press that
 * gets no up can still be ended somewhere sensible.
 */
#include "game/combat/input/touchpad_view_controller.hpp"

#include "ecs/game/components/components.hpp"
#include "ecs/utils/game_extensions.hpp"

namespace game::combat {

using namespace ecs::game::components;

namespace {
// The hit's screen position; a release off every graphic has no hit, so the pointer's own one.
engine::Vec2 screenPositionOf(const engine::ui::PointerEventData& e) {
  return e.pointerCurrentRaycast.valid() ? e.pointerCurrentRaycast.screenPosition : e.position;
}
}  // namespace

void TouchpadViewController::Initialize() {
  TouchpadView* view = GetView();
  if (!view) return;
  // Held weakly on purpose: a shared copy inside the lambdas would keep the token alive, and the
  // expiry check would never stop them.
  std::weak_ptr<int> life = _life;
  view->SetDragAction([this, life](const engine::ui::PointerEventData& e) {
    if (!life.expired()) OnDragAction(e);
  });
  view->SetPointerDownAction([this, life](const engine::ui::PointerEventData& e) {
    if (!life.expired()) OnPointerDownAction(e);
  });
  view->SetPointerUpAction([this, life](const engine::ui::PointerEventData& e) {
    if (!life.expired()) OnPointerUpAction(e);
  });
  view->SetHiddenAction([this, life] {
    if (!life.expired()) OnHidden();
  });
}

entities::Entity TouchpadViewController::LookUpInput() {
  // Looked up for each write, since pointer events can come before the level's entities do.
  // Callers must check for a null entity.
  _inputEntity = ecs::utils::GameExtensions::GetInput(*_world);
  return _inputEntity;
}

void TouchpadViewController::OnPointerDownAction(const engine::ui::PointerEventData& e) {
  if (!_active) return;
  // Two fingers go 1, 2, 1, 0: only the step to 1 on the way down and the step to 0 on the way up
  // write a component.
  if (++_tapCount > 1) return;
  entities::Entity input = LookUpInput();
  if (input.isNull()) return;
  _lastPosition = screenPositionOf(e);
  input.get<PointerDownComponent>().Position = _lastPosition;
}

void TouchpadViewController::OnDragAction(const engine::ui::PointerEventData& e) {
  entities::Entity input = LookUpInput();
  if (input.isNull()) return;  // before the level's entities exist
  const engine::Vec2 p = screenPositionOf(e);
  _lastPosition = p;
  input.get<PointerDragComponent>().Position = engine::Vec3(p.x, p.y, 0.f);
}

void TouchpadViewController::OnPointerUpAction(const engine::ui::PointerEventData& e) {
  if (!_active) return;
  if (--_tapCount > 0) return;
  // A finger that went down while inactive wasn't counted, so its up takes the count from 0 to -1.
  // Without the reset, the next two fingers would both pass as the first.
  _tapCount = 0;
  WriteUp(screenPositionOf(e));
}

void TouchpadViewController::OnHidden() {
  if (_tapCount <= 0) return;
  // Cleared even while inactive: the ups of these fingers may never come, and a leftover count
  // would make the next first finger look like a second one.
  _tapCount = 0;
  if (_active) WriteUp(_lastPosition);
}

void TouchpadViewController::WriteUp(const engine::Vec2& position) {
  entities::Entity input = LookUpInput();
  if (input.isNull()) return;
  _lastPosition = position;
  input.get<PointerUpComponent>().Position = position;
}

}  // namespace game::combat

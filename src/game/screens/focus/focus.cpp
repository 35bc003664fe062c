/*
 * Lifts chosen UI objects above a darkened backdrop and puts them back. Focus gives an object a
 * canvas and a ray caster and records both, and Release removes exactly those. The backdrop
 * follows the list of lifted objects: the first one in fades it up, the last one out fades it
 * down. The public calls first drop entries whose object has been destroyed, so the list and the
 * sorting counter match what is still there.
 */
#include "game/screens/focus/focus.hpp"

#include <algorithm>

#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/raycaster.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace runtime::game::ui::windows {

void FocusView::SetActiveBack(bool value, std::function<void()> onComplete) {
  if (!image) {
    if (onComplete) onComplete();
    return;
  }
  // Also stops a fade-out whose completion would switch the canvas off under a newly focused
  // object.
  tween::kill(image);
  tween::fade(*image, value ? BACK_ALPHA : 0.f, FADE).setUpdate(true).onComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void FocusViewController::injectFields(di::FieldInjector& in) {
  UiController<FocusView>::injectFields(in);
  in.optional(_gameCamera, "GameCamera");
}

void FocusViewController::initialize() {
  FocusView* v = GetView();
  if (!v || !v->canvas) return;
  if (_gameCamera) {
    v->canvas->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
    v->canvas->worldCamera = _gameCamera.get();
  }
  // The backdrop stays off until the first Focus, so it takes no presses before then.
  v->canvas->object().setActive(false);
}

void FocusViewController::DropDead() {
  // Walks backwards because erasing shifts the later entries down; those have been visited
  // already.
  for (size_t i = _inFocusObjects.size(); i-- > 0;)
    if (!_inFocusObjects[i].object) {
      _inFocusObjects.erase(_inFocusObjects.begin() + static_cast<long>(i));
      _indexOrder = std::max(1, _indexOrder - 1);
    }
}

void FocusViewController::Focus(engine::Object& obj, std::function<void()> onComplete) {
  DropDead();
  for (const auto& l : _inFocusObjects)
    if (l.object.get() == &obj) {
      engine::log::warning("[FocusViewController] Already in focus: " + obj.name());
      return;
    }
  FocusView* v = GetView();
  // Further objects join a backdrop that is already up, so it is not faded again.
  if (_inFocusObjects.empty() && v) {
    if (v->canvas) v->canvas->object().setActive(true);
    v->SetActiveBack(true, std::move(onComplete));
  }
  auto& canvas = obj.addComponent<engine::ui::Canvas>();
  canvas.overrideSorting = true;
  // Each object lands one above the one before: the counter starts at 1, so the first gets 2 and
  // the second 3.
  canvas.sortingOrder = _indexOrder + 1;
  _indexOrder = canvas.sortingOrder;
  auto& raycaster = obj.addComponent<engine::ui::GraphicRaycaster>();
  _inFocusObjects.push_back({&obj, &canvas, &raycaster});
}

void FocusViewController::Unfocus(engine::Object& obj) {
  DropDead();
  for (size_t i = 0; i < _inFocusObjects.size(); ++i)
    if (_inFocusObjects[i].object.get() == &obj) {
      Release(i);
      return;
    }
  engine::log::warning("[FocusViewController] Not in focus: " + obj.name());
}

void FocusViewController::Release(size_t index) {
  // Copied out because the erase below destroys the entry.
  Lifted lifted = _inFocusObjects[index];
  _inFocusObjects.erase(_inFocusObjects.begin() + static_cast<long>(index));
  // Gives back the step Focus took, never going below the starting value of 1.
  _indexOrder = std::max(1, _indexOrder - 1);
  if (engine::Object* o = lifted.object.get()) {
    // Only what Focus added goes: components of the object's own stay.
    if (auto* r = lifted.raycaster.get()) o->removeComponent(*r);
    if (auto* c = lifted.canvas.get()) o->removeComponent(*c);
  }
  if (!_inFocusObjects.empty()) return;
  FocusView* v = GetView();
  if (!v) return;
  // The canvas is switched off only after the fade, and weakly held since it may be destroyed
  // meanwhile.
  engine::WeakRef<engine::Object> canvasObject = v->canvas ? &v->canvas->object() : nullptr;
  v->SetActiveBack(false, [canvasObject] {
    if (engine::Object* o = canvasObject.get()) o->setActive(false);
  });
}

void FocusViewController::UnfocusAll() {
  DropDead();
  // Each Release shortens the list, so index 0 is always the next entry. With three objects it
  // runs three times and the last run fades the backdrop.
  for (size_t n = _inFocusObjects.size(); n > 0; --n) Release(0);
}

}  // namespace runtime::game::ui::windows

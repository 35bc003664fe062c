/*
 * Turns control events into streams whose subscribe function attaches one listener and returns a
 * disposable that detaches it. The control is held by weak reference, so a stream may outlive it:
 * subscribing then yields an empty disposable, and disposing then does nothing. Each disposable is
 * also added to the control, which ties the subscription to the control's lifetime.
 */
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"

#include "engine/core/registry.hpp"

namespace simple_ui::extensions::CustomUIComponentExtensions {

using selectables::CustomButton;
using selectables::CustomToggle;

rx::Observable<rx::Unit> OnClickAsObservable(CustomButton& button) {
  engine::WeakRef<CustomButton> ref(&button);
  return rx::Observable<rx::Unit>([ref](rx::Observer<rx::Unit> o) -> rx::Disposable {
    CustomButton* b = ref.get();
    if (!b) return {};
    int id = b->onClick().addListener([next = o.onNext] {
      if (next) next(rx::Unit{});
    });
    rx::Disposable d = rx::Disposable::create([ref, id] {
      if (CustomButton* alive = ref.get()) alive->onClick().removeListener(id);
    });
    d.addTo(*b);
    return d;
  });
}

rx::Observable<bool> OnValueChangedAsObservable(CustomToggle& toggle) {
  engine::WeakRef<CustomToggle> ref(&toggle);
  return rx::Observable<bool>([ref](rx::Observer<bool> o) -> rx::Disposable {
    CustomToggle* t = ref.get();
    if (!t) return {};
    // Emitted before the listener is attached, so the starting value precedes every change.
    if (o.onNext) o.onNext(t->isOn());
    int id = t->onValueChanged().addListener([next = o.onNext](bool v) {
      if (next) next(v);
    });
    rx::Disposable d = rx::Disposable::create([ref, id] {
      if (CustomToggle* alive = ref.get()) alive->onValueChanged().removeListener(id);
    });
    d.addTo(*t);
    return d;
  });
}

rx::Observable<rx::Unit> OnPointerClickAsObservable(engine::ui::Selectable& selectable) {
  auto& reg = engine::ComponentRegistry::instance();
  // Registered when the stream is made, before a subscription can add the relay to an object.
  if (!reg.find("PointerClickRelay")) reg.add<PointerClickRelay>("PointerClickRelay");
  engine::WeakRef<engine::ui::Selectable> ref(&selectable);
  return rx::Observable<rx::Unit>([ref](rx::Observer<rx::Unit> o) -> rx::Disposable {
    engine::ui::Selectable* s = ref.get();
    if (!s) return {};
    auto* relay = s->getComponent<PointerClickRelay>();
    // Later subscriptions on the same object reuse this relay; disposing one removes its handler
    // and leaves the relay in place.
    if (!relay) relay = &s->object().addComponent<PointerClickRelay>();
    engine::WeakRef<PointerClickRelay> relayRef(relay);
    int id = relay->clicked.subscribe([ref, next = o.onNext] {
      engine::ui::Selectable* alive = ref.get();
      // Interactability is read at click time, so a control disabled after subscription stays
      // silent until it is enabled again.
      if (alive && alive->isInteractable() && next) next(rx::Unit{});
    });
    rx::Disposable d = rx::Disposable::create([relayRef, id] {
      if (PointerClickRelay* alive = relayRef.get()) alive->clicked.unsubscribe(id);
    });
    d.addTo(*s);
    return d;
  });
}

}  // namespace simple_ui::extensions::CustomUIComponentExtensions

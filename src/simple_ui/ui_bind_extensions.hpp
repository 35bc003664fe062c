#pragma once
// Bindings of the window framework: window signals per layer, controllers with their views.
#include <functional>
#include <memory>
#include <string>

#include "di/container.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/assets.hpp"
#include "simple_ui/e_window_layer.hpp"
#include "simple_ui/ui_mapper.hpp"
#include "simple_ui/window_state.hpp"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace simple_ui::UiBindExtensions {

// Declares the six window signals of the layer on the container's own bus.
void BindUiSignals(di::Container& container, EWindowLayer windowLayer);

// The controller (single, made when first needed) and its view, made from the template under
// `parent` (none: the scene root) and left active only when `enable`.
template <class TController, class TView>
void BindUiView(di::Container& container, const std::string& viewTemplate, engine::Transform* parent, bool enable) {
  container.bindInterfacesAndSelfTo<TController>().asSingle();
  container.bindInterfacesAndSelfTo<TView>().fromComponentInNewPrefab(viewTemplate).underTransform(parent).active(enable);
}
template <class TController, class TView>
void BindUiView(di::Container& container, std::shared_ptr<const engine::TemplateAsset> viewTemplate,
                engine::Transform* parent, bool enable) {
  container.bindInterfacesAndSelfTo<TController>().asSingle();
  container.bindInterfacesAndSelfTo<TView>()
      .fromComponentInNewPrefab(std::move(viewTemplate))
      .underTransform(parent)
      .active(enable);
}

// Both made when the container is built; `onSpawned` sees the view's object before it is set active
// or inactive.
template <class TController, class TView>
void BindUiView(di::Container& container, const std::string& viewTemplate, engine::Transform* parent,
                std::function<void(engine::Object&)> onSpawned, bool enable) {
  container.bindInterfacesAndSelfTo<TController>().asSingle().nonLazy();
  auto view = container.bindInterfacesAndSelfTo<TView>();
  view.fromComponentInNewPrefab(viewTemplate).underTransform(parent).active(enable).nonLazy();
  if (onSpawned) view.onInstantiated(std::move(onSpawned));
}

// An alternative to the installer: the windows controller type, its own window state and the
// element mapper of the layer.
template <class TController>
void BindWindowsController(di::Container& container, EWindowLayer windowLayer) {
  container.bindInterfacesTo<TController>().asSingle().nonLazy().withArguments(windowLayer).withExecutionOrder(-1000);
  auto state = std::make_shared<WindowState>();
  container.bind<IWindowState>().fromInstance(state);
  container.bindInstance(state).template whenInjectedInto<TController>();
  container.bindInterfacesAndSelfTo<UiMapperManager>().asSingle().nonLazy().withArguments(windowLayer);
}

}  // namespace simple_ui::UiBindExtensions

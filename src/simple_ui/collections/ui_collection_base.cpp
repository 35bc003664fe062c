/*
 * Makes the objects behind new collection views, by copying a live template object or by
 * instantiating a template path, and ends the search for a missing view component with an
 * exception. A live template wins over the path.
 */
#include "simple_ui/collections/ui_collection_base.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/instantiate.hpp"

namespace simple_ui::collections::detail {

engine::Object* InstantiateView(di::Container* container, const engine::Object* templateObject,
                                const std::string& templatePath, engine::Transform* parent) {
  if (!templateObject) {
    if (container) return container->instantiatePrefab(templatePath, parent);
    return engine::instantiate(templatePath, parent);
  }
  if (!container) return engine::instantiate(*templateObject, parent, false);
  // Inject the copy's components before they wake, as template instances are.
  auto& engine = engine::Engine::current();
  // The hook must last for this one instantiate call only: left subscribed, it would inject the
  // roots of later, unrelated instantiations through the captured container pointer. Hence it is
  // removed on the throwing path as well.
  int hook = engine.beforeAwake.subscribe([container](const std::vector<engine::Object*>& roots) {
    for (engine::Object* r : roots)
      if (r) container->injectGameObject(*r);
  });
  engine::Object* made = nullptr;
  try {
    made = engine::instantiate(*templateObject, parent, false);
  } catch (...) {
    engine.beforeAwake.unsubscribe(hook);
    throw;
  }
  engine.beforeAwake.unsubscribe(hook);
  return made;
}

void MissingView(engine::Object* made, const std::string& view) {
  // Copied before destroy(), as the message below still needs the name.
  std::string name = made ? made->name() : std::string("?");
  if (made) made->destroy();
  throw std::logic_error("[UiCollection] The template '" + name + "' has no view component '" + view + "'");
}

}  // namespace simple_ui::collections::detail

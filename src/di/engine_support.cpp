// The container's bindings that make engine objects, and injection into engine objects.
#include <stdexcept>
#include <vector>

#include "di/container.hpp"
#include "di/engine_hooks.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/scene.hpp"

namespace di {

namespace {

// Containers that asked for the next object tree to be injected (one shot each).
struct Pending {
  Container* container;
  bool armed;
};
std::vector<Pending>& pending() {
  static auto* list = new std::vector<Pending>;  // never destroyed, like the registries
  return *list;
}

// Lives exactly as long as one instantiate call. Nested instantiations stack, so back() is the
// innermost request, and popping in the destructor drops the entry even when instantiation throws,
// so a later unrelated tree is not injected by mistake.
struct Arm {
  explicit Arm(Container& c) { pending().push_back({&c, true}); }
  ~Arm() { pending().pop_back(); }
};

// New roots go where the container keeps its objects.
void place(Container& c, engine::Object& o) {
  // A child already lives wherever its parent does, so only roots are moved.
  if (o.transform().parent()) return;
  if (c.keepObjectsAcrossScenes()) {
    o.dontDestroyOnLoad();
  } else if (engine::Scene* s = c.objectScene(); s && o.scene() != s && s->isLoaded()) {
    engine::Engine::current().scenes().moveObjectToScene(o, *s);
  }
}

engine::Object* instantiateInjected(Container& c, const engine::TemplateAsset& tpl, engine::Transform* parent) {
  engine::Object* o;
  {
    // While this entry is armed, the engine's before-awake hook reaches injectPendingTree, which
    // injects the new tree before its components wake. The scope closes before placement.
    Arm arm(c);
    o = engine::instantiate(tpl, parent, false);
  }
  place(c, *o);
  return o;
}

}  // namespace

bool detail::injectPendingTree(const std::vector<engine::Object*>& roots) {
  auto& list = pending();
  if (list.empty() || !list.back().armed) return false;
  // Disarm before injecting: injection can itself create objects, and a plain tree built meanwhile
  // must get false here and take the ordinary scene path instead of being claimed by this
  // container.
  list.back().armed = false;
  Container* c = list.back().container;
  for (engine::Object* r : roots)
    if (r) c->injectGameObject(*r);
  return true;
}

void Container::injectGameObject(engine::Object& root) {
  root.walk([this](engine::Object& o) {
    for (auto& comp : o.components())
      if (auto* inj = dynamic_cast<IInjectable*>(comp.get())) {
        const engine::Component& c = *comp;
        // typeid on a polymorphic reference yields the component's dynamic type, so the most
        // derived class is what gets passed on.
        if (!c.destroyed()) injectInjectable(*inj, typeid(c));
      }
  });
}

engine::Object* Container::instantiatePrefab(std::string_view templatePath, engine::Transform* parent) {
  auto tpl = engine::Engine::current().assets().loadTemplate(templatePath);
  return instantiateInjected(*this, *tpl, parent);
}

engine::Object* Container::instantiatePrefab(const engine::TemplateAsset& tpl, engine::Transform* parent) {
  return instantiateInjected(*this, tpl, parent);
}

namespace detail {

engine::Object* newObjectForBinding(Container& c, const std::string& name) {
  engine::Object* o = engine::Object::create(name);
  place(c, *o);
  // Inactive until its component is injected, so it wakes with its dependencies in place.
  o->setActive(false);
  return o;
}

void finishNewObject(engine::Object& o) { o.setActive(true); }

engine::Object* instantiateForBinding(Container& c, const PrefabSource& desc) {
  std::shared_ptr<const engine::TemplateAsset> tpl = desc.asset;
  // A template given directly wins over the path; the path is loaded only when there is no asset.
  if (!tpl) tpl = engine::Engine::current().assets().loadTemplate(desc.path);
  engine::Object* o = instantiateInjected(c, *tpl, desc.parent);
  // The callback sees the tree already injected and placed, but before the binding's active flag
  // is applied.
  if (desc.onInstantiated) desc.onInstantiated(*o);
  o->setActive(desc.active);
  return o;
}

void missingComponent(engine::Object* o, const PrefabSource& desc, const std::string& component) {
  std::string name = desc.asset ? desc.asset->assetPath() : desc.path;
  // Remove the unusable instance before throwing, so a failed binding leaves no stray object
  // behind.
  if (o) o->destroy();
  throw ResolveError("[Container] Template '" + name + "' has no component '" + component + "'");
}

}  // namespace detail

}  // namespace di

/*
 * Runs a scene's installers in a container that is a child of the project context's, then injects
 * the scene's objects from it. The context is made on the first run call, and its hooks do the
 * work: the bus and owner are bound first, then come installers, matching decorators, late
 * installers and finally injection. Destroying the component disposes the context.
 */
#include "di/scene_context.hpp"

#include <stdexcept>

#include "di/signal_bus.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/scene.hpp"

namespace di {

namespace {

void injectScene(Container& c, engine::Scene* scene) {
  if (!scene) return;
  auto roots = scene->rootObjects();  // copy: injection may add objects
  for (engine::Object* r : roots) c.injectGameObject(*r);
}

}  // namespace

class SceneContext::Impl : public EngineContext {
 public:
  Impl(SceneContext& owner, Container& parent) : EngineContext(&parent), owner_(owner) {
    container().setName(owner.object().name());
    container().setObjectScene(owner.object().scene());
  }

 protected:
  // Runs ahead of the installers, so signals they declare land on the scene's own bus and not on
  // the project's.
  void beforeInstall() override {
    // Scene subscriptions end with the scene: the scene gets its own bus under the project's.
    if (container().parent() && container().parent()->hasBinding<SignalBus>()) installSignalBus(container());
    container().bindInstance(owner_);
  }
  void afterInstall() override {
    for (auto& i : owner_.installers) i->install(container());
    for (SceneDecoratorContext* d : engine::scenes().findObjectsOfType<SceneDecoratorContext>(true))
      for (auto& name : owner_.contractNames)
        if (d->decoratedContractName == name) {
          d->run(container());
          // One match is enough: a decorator runs once per context even if contractNames repeats
          // its contract.
          break;
        }
    for (auto& i : owner_.lateInstallers) i->install(container());
    // Last, so that scene objects can receive bindings from every installer and decorator above.
    injectScene(container(), owner_.object().scene());
  }

 private:
  SceneContext& owner_;
};

SceneContext::~SceneContext() {
  if (context_) context_->dispose();
}

void SceneContext::run() {
  if (context_) return;
  EngineContext& project = ProjectContext::ensure();
  // Stored before it runs, so container() already works while installers execute and a nested
  // run() returns at once.
  context_ = std::make_unique<Impl>(*this, project.container());
  context_->run();
}

Container& SceneContext::container() {
  if (!context_) throw std::logic_error("[SceneContext] '" + object().name() + "' has not run yet");
  return context_->container();
}

void SceneContext::onDestroy() {
  if (context_) context_->dispose();
}

SceneContext* SceneContext::find(std::string_view objectName) {
  for (SceneContext* c : engine::scenes().findObjectsOfType<SceneContext>(true))
    if (c->object().name() == objectName) return c;
  return nullptr;
}

SceneContext& SceneContext::runByName(std::string_view objectName) {
  SceneContext* c = find(objectName);
  if (!c) throw std::runtime_error("[SceneContext] Cannot find context with name: " + std::string(objectName));
  c->run();
  return *c;
}

void SceneDecoratorContext::run(Container& c) {
  // These objects are injected before the installers below add their bindings, so they see only
  // what the decorated context has bound so far.
  injectScene(c, object().scene());
  for (auto& i : installers) i->install(c);
  for (auto& i : lateInstallers) i->install(c);
}

}  // namespace di

#include "di/debug_helpers.hpp"
#include "di/engine_context.hpp"
#include "di/engine_hooks.hpp"
#include "di/scene_context.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace di {

namespace {

class SignalBusInstaller : public Installer {
 public:
  void install(Container& c) override { installSignalBus(c); }
};

engine::Engine*& attached() {
  static engine::Engine* e = nullptr;
  return e;
}

void onBeforeAwake(const std::vector<engine::Object*>& roots) {
  if (detail::injectPendingTree(roots)) return;
  // A scene (or plain instance) was built: start the scene contexts in it that run by themselves.
  std::vector<SceneContext*> contexts;
  for (engine::Object* r : roots)
    if (r)
      r->walk([&](engine::Object& o) {
        for (SceneContext* c : o.getComponents<SceneContext>())
          if (c->autoRun && !c->hasRun()) contexts.push_back(c);
      });
  // A context that fails to start fails the load: the tree is refused and goes without waking.
  for (SceneContext* c : contexts) {
    try {
      c->run();
    } catch (const std::exception& e) {
      engine::Engine::current().refuseTree("object '" + engine::clipQuote(c->object().name()) +
                                           "' component 'SceneContext': the context did not start: " + e.what());
      return;
    }
  }
}

// Every context of a scene ends when the scene starts to unload, before any of its objects goes:
// disposables may still use objects listed anywhere in the scene.
void onSceneUnloading(engine::Scene& scene) {
  auto roots = scene.rootObjects();
  for (engine::Object* r : roots)
    r->walk([](engine::Object& o) {
      for (SceneContext* c : o.getComponents<SceneContext>())
        if (c->context()) c->context()->dispose();
    });
}

}  // namespace

void attachToEngine(engine::Engine& e) {
  if (attached() == &e) return;
  attached() = &e;
  e.beforeAwake.subscribe(&onBeforeAwake);
  e.scenes().sceneUnloading.subscribe(&onSceneUnloading);
  e.shuttingDown.subscribe([] {
    // Scene contexts first: they may still use what the project context holds.
    for (SceneContext* c : engine::scenes().findObjectsOfType<SceneContext>(true))
      if (c->context()) c->context()->dispose();
    ProjectContext::reset();
    attached() = nullptr;
  });
}

void registerDiTypes() {
  auto& reg = engine::ComponentRegistry::instance();
  if (!reg.find("SceneContext")) {
    reg.add<SceneContext>("SceneContext", [](SceneContext& c, const engine::FieldReader& r) {
      r("autoRun", c.autoRun);
      r("contractNames", c.contractNames);
      c.installers = readInstallerList(r, "installers");
      c.lateInstallers = readInstallerList(r, "lateInstallers");
    });
    reg.add<SceneDecoratorContext>("SceneDecoratorContext", [](SceneDecoratorContext& c, const engine::FieldReader& r) {
      r("decoratedContractName", c.decoratedContractName);
      c.installers = readInstallerList(r, "installers");
      c.lateInstallers = readInstallerList(r, "lateInstallers");
    });
    reg.add<GuiRenderer>("GuiRenderer");
    reg.add<GizmoRenderer>("GizmoRenderer");
  }
  auto& installers = InstallerRegistry::instance();
  if (!installers.has("SignalBusInstaller")) installers.add<SignalBusInstaller>("SignalBusInstaller");
  if (!installers.has("HelpersInstaller")) installers.add<HelpersInstaller>("HelpersInstaller");
  if (engine::Engine::exists()) attachToEngine(engine::Engine::current());
}

}  // namespace di

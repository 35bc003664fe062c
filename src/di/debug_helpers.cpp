/*
 * Registers debug-draw callbacks with the engine's loop and binds the managers and renderers that
 * use them.
 */
#include "di/debug_helpers.hpp"

#include "engine/core/engine.hpp"

namespace di {

namespace detail {
int addDebugDraw(int order, std::function<void()> f) {
  return engine::Engine::current().loop().add(engine::Phase::DebugDraw, order, std::move(f), "di.debugDraw");
}
void removeDebugDraw(int id) {
  // A renderer may be disabled after the engine has gone, when there is no loop left.
  if (engine::Engine::exists()) engine::Engine::current().loop().remove(id);
}
}  // namespace detail

void HelpersInstaller::install(Container& c) {
  c.bind<GuiRenderableManager>().asSingle();
  c.bind<GuiRenderer>().fromNewComponentOnNewObject("[GuiRenderer]").asSingle().nonLazy();
  c.bind<GizmoRenderableManager>().asSingle();
  c.bind<GizmoRenderer>().fromNewComponentOnNewObject("[GizmoRenderer]").asSingle().nonLazy();
}

}  // namespace di

#pragma once
// Wiring between the container and the engine: injection of new object trees, scene contexts
// that start when their scene loads, the project context's end with the engine.
#include <vector>

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace di {

// Registers the container's component types and installers (idempotent) and attaches to the
// current engine, if there is one.
void registerDiTypes();
// Hooks one engine: before-awake injection, scene contexts, project context teardown. Idempotent.
void attachToEngine(engine::Engine& engine);

namespace detail {
// Injects a tree a container is instantiating right now; false when none asked for it.
bool injectPendingTree(const std::vector<engine::Object*>& roots);
}  // namespace detail

}  // namespace di

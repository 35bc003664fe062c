#pragma once
// The engine's navigation: one mesh over every loaded scene's walkable geometry, built when a scene
// with geometry loads, rebuilt when another brings or takes geometry, and the agents stepped each frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace engine::nav {

class NavAgent;
class NavLink;

// Frame order inside the animate phase.
constexpr int kAgentUpdateOrder = 200;

class NavSystem {
 public:
  // The system of the current engine, made on first use (components call it when they wake).
  static NavSystem& get();
  static NavSystem* existing();  // null when none exists for the current engine
  ~NavSystem();

  const NavMesh* mesh() const { return mesh_.get(); }
  uint64_t meshVersion() const { return version_; }
  // Builds from every loaded scene except `excluding`; an empty world releases the mesh.
  void rebuild(const Scene* excluding = nullptr);
  // The scene link a Detour user id stands for.
  NavLink* linkFor(uint32_t userId) const;

  // Agents register when first enabled and stay until destroyed, so disabled ones hear of mesh changes.
  void addAgent(NavAgent* agent);
  void removeAgent(NavAgent* agent);
  void stepAgents(float dt);

 private:
  explicit NavSystem(Engine& engine);
  Engine* engine_;
  int loopId_ = 0, loadedSub_ = 0, unloadingSub_ = 0, shutdownSub_ = 0;
  std::unique_ptr<NavMesh> mesh_;
  uint64_t version_ = 0;
  std::vector<WeakRef<NavLink>> links_;  // user id - 1 -> link (valid while the mesh is)
  template <class F>
  void walkAgents(F&& f);
  std::vector<NavAgent*> agents_;  // every agent enabled once and not yet destroyed
  bool walking_ = false;
};

// Shorthands on the current engine's mesh (false / null when there is none).
const NavMesh* currentMesh();
bool samplePosition(const Vec3& point, Vec3& out, float maxDistance);

// Registers NavFloor, NavRamp, NavLink and NavAgent with the component registry (idempotent).
void registerNavTypes();

}  // namespace engine::nav

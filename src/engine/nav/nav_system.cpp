/*
 * Keeps one navigation mesh for the current engine and moves its agents each frame. Loading or
 * unloading a scene that holds floors, ramps or links gathers the geometry of the loaded scenes
 * again, builds a new mesh and tells the agents about it. The agent list may change while it is
 * being walked, so removal during a walk only blanks a slot. Everything hooked into the engine is
 * unhooked in the destructor, which therefore needs the engine to be alive.
 */
#include "engine/nav/nav_system.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_components.hpp"

namespace engine::nav {
namespace {

std::unique_ptr<NavSystem>& slot() {
  static std::unique_ptr<NavSystem> system;
  return system;
}

bool inScene(const Component& c, const Scene* excluding) {
  return !excluding || c.object().scene() != excluding;
}

// Scenes without floors, ramps or links (menus, UI) leave the mesh and the agents' paths alone.
bool hasGeometry(Scene& scene) {
  bool found = false;
  for (Object* root : scene.rootObjects())
    root->walk([&](Object& o) {
      if (!found && (o.getComponent<NavFloor>() || o.getComponent<NavRamp>() || o.getComponent<NavLink>()))
        found = true;
    });
  return found;
}

// Settings come from one scene and are not merged; with none to offer, the defaults of
// NavBuildSettings hold.
NavBuildSettings settingsFrom(const std::vector<Scene*>& scenes, const Scene* excluding) {
  NavBuildSettings s;
  for (Scene* scene : scenes) {
    if (scene == excluding || !scene->hasSetting("navigation")) continue;
    FieldReader r = scene->setting("navigation");
    r("agentRadius", s.agentRadius);
    r("agentHeight", s.agentHeight);
    r("agentClimb", s.agentClimb);
    r("agentSlope", s.agentSlope);
    r("cellSize", s.cellSize);
    r("cellHeight", s.cellHeight);
    r("sampleExtents", s.sampleExtents);
    break;  // the first scene that says wins; additive scenes bring geometry only
  }
  return s;
}

}  // namespace

// A system made for an earlier engine is replaced, since its subscriptions belong to that engine.
NavSystem& NavSystem::get() {
  auto& s = slot();
  if (!s || s->engine_ != &Engine::current()) s.reset(new NavSystem(Engine::current()));
  return *s;
}

// Unlike get(), this creates nothing, so it can be used during shutdown without bringing the
// system back.
NavSystem* NavSystem::existing() {
  auto& s = slot();
  if (!s || !Engine::exists() || s->engine_ != &Engine::current()) return nullptr;
  return s.get();
}

NavSystem::NavSystem(Engine& engine) : engine_(&engine) {
  loopId_ = engine.loop().add(
      Phase::Animate, kAgentUpdateOrder, [this] { stepAgents(Time::deltaTime()); }, "nav agents");
  loadedSub_ = engine.scenes().sceneLoaded.subscribe([this](Scene& s) {
    if (hasGeometry(s)) rebuild();
  });
  // The scene is still loaded while this event runs, so it is passed on to be left out of the new
  // mesh.
  unloadingSub_ = engine.scenes().sceneUnloading.subscribe([this](Scene& s) {
    if (hasGeometry(s)) rebuild(&s);
  });
  shutdownSub_ = engine.shuttingDown.subscribe([] { slot().reset(); });
}

NavSystem::~NavSystem() {
  engine_->loop().remove(loopId_);
  engine_->scenes().sceneLoaded.unsubscribe(loadedSub_);
  engine_->scenes().sceneUnloading.unsubscribe(unloadingSub_);
  engine_->shuttingDown.unsubscribe(shutdownSub_);
  mesh_.reset();
  for (NavAgent* a : agents_)
    if (a) a->onMeshChanged();  // existing() is already null here
}

// Walks by index because adding an agent may reallocate the list. If the agent at index 0 removes
// the one at index 1, that slot turns null and index 2 stays in place, so nobody is skipped. Walks
// can nest, and just the outermost one compacts the list.
template <class F>
void NavSystem::walkAgents(F&& f) {
  // Agents removed meanwhile leave null slots; agents added meanwhile wait for the next walk.
  const bool outer = !walking_;
  walking_ = true;
  const size_t n = agents_.size();
  for (size_t i = 0; i < n; ++i)
    if (NavAgent* a = agents_[i]) f(*a);
  if (!outer) return;
  walking_ = false;
  std::erase(agents_, nullptr);
}

void NavSystem::rebuild(const Scene* excluding) {
  SceneManager& sm = engine_->scenes();
  NavGeometry geo;
  for (NavFloor* f : sm.findObjectsOfType<NavFloor>())
    if (inScene(*f, excluding)) geo.addBox(f->transform().localToWorldMatrix(), f->center, f->size);
  for (NavRamp* r : sm.findObjectsOfType<NavRamp>())
    if (inScene(*r, excluding)) geo.addRamp(r->transform().localToWorldMatrix(), r->center, r->size);

  std::vector<Scene*> scenes = sm.loadedScenes();
  const NavBuildSettings settings = settingsFrom(scenes, excluding);
  std::vector<NavLinkDesc> descs;
  std::vector<WeakRef<NavLink>> links;
  for (NavLink* l : sm.findObjectsOfType<NavLink>()) {
    if (!inScene(*l, excluding)) continue;
    NavLinkDesc desc;
    desc.start = l->worldStart();
    desc.end = l->worldEnd();
    desc.bidirectional = l->bidirectional;
    // Half the link's width, but at least the agent's radius: with a radius of 0.5, width 0 gives
    // 0.5 and width 3 gives 1.5.
    desc.radius = std::max(l->width * 0.5f, settings.agentRadius);
    links.emplace_back(l);
    // Taken after the push, so ids start at 1 and 0 keeps meaning no link.
    desc.userId = static_cast<uint32_t>(links.size());
    descs.push_back(desc);
  }

  const bool hadMesh = mesh_ != nullptr;
  if (geo.empty() && !hadMesh) return;  // nothing navigable before or after
  std::unique_ptr<NavMesh> built;
  if (!geo.empty()) {
    std::string error;
    // A failed build leaves this null, so the old mesh is dropped as well and the agents are left
    // without one.
    built = NavMesh::build(geo, descs, settings, &error);
    if (!built) log::error("[NavSystem] Can't build the navigation mesh: " + error);
  }
  // Agents move to the new mesh before the old one goes.
  std::unique_ptr<NavMesh> old = std::move(mesh_);
  mesh_ = std::move(built);
  links_.clear();
  if (mesh_) links_ = std::move(links);
  // Also counts a change to no mesh, so comparing versions reveals a lost mesh too.
  ++version_;
  walkAgents([](NavAgent& a) { a.onMeshChanged(); });
}

// Undoes the numbering from rebuild(): with three links, ids 1 to 3 reach slots 0 to 2, while 0
// and 4 give null.
NavLink* NavSystem::linkFor(uint32_t userId) const {
  if (userId == 0 || userId > links_.size()) return nullptr;
  return links_[userId - 1].get();
}

// Registering twice has no effect; a second entry would step the agent twice a frame.
void NavSystem::addAgent(NavAgent* agent) {
  if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavSystem::removeAgent(NavAgent* agent) {
  auto it = std::find(agents_.begin(), agents_.end(), agent);
  if (it == agents_.end()) return;
  if (walking_) *it = nullptr;  // compacted when the walk ends
  else agents_.erase(it);
}

// Tests each agent when its turn comes, so one disabled by an earlier agent is skipped in the same
// frame.
void NavSystem::stepAgents(float dt) {
  walkAgents([dt](NavAgent& a) {
    if (a.isActiveAndEnabled()) a.step(dt);
  });
}

const NavMesh* currentMesh() {
  NavSystem* s = NavSystem::existing();
  return s ? s->mesh() : nullptr;
}

bool samplePosition(const Vec3& point, Vec3& out, float maxDistance) {
  const NavMesh* m = currentMesh();
  if (!m) return false;
  Vec3 ext(maxDistance);
  if (!m->samplePosition(point, out, nullptr, &ext)) return false;
  return glm::distance(point, out) <= maxDistance;
}

}  // namespace engine::nav

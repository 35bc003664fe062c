#include "engine/core/object.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace engine {

int layerFromName(std::string_view name) {
  if (name == "Default") return kDefaultLayer;
  if (name == "UI") return kUiLayer;
  int n = 0;
  if (name.empty() || name.size() > 2) return -1;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n < kLayerCount ? n : -1;
}


// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

void Component::refreshActiveAndEnabled() {
  activeAndEnabled_ = object_ && enabled_ && !destroyed_ && object_->activeInHierarchy_;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  refreshActiveAndEnabled();
  detail::sceneStructureChanged();
  if (!object_ || destroyed_ || !object_->activeInHierarchy() || !awoken_) return;
  if (on && !enableCalled_) {
    enableCalled_ = true;
    ObjectStore::guarded(*this, "onEnable", &Component::onEnable);
  } else if (!on && enableCalled_) {
    enableCalled_ = false;
    ObjectStore::guarded(*this, "onDisable", &Component::onDisable);
  }
}

// ---- Object ----

Object::Object(std::string name, std::unique_ptr<Transform> (*makeTransform)(Object*)) : name_(std::move(name)) {
  transform_ = makeTransform ? makeTransform(this) : std::make_unique<Transform>(this);
}

Object::~Object() = default;

Object* Object::createImpl(std::string name, Transform* parent, std::unique_ptr<Transform> (*make)(Object*)) {
  return Engine::current().objects().create(std::move(name), parent, make, nullptr, false);
}

Object* Object::create(std::string name, Transform* parent) { return createImpl(std::move(name), parent, nullptr); }

void Object::wake(Component& c) {
  if (c.destroyed_ || building_ || !activeInHierarchy_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    ObjectStore::guarded(c, "awake", &Component::awake);
  }
  // awake may have deactivated the object or disabled the component.
  if (c.enabled_ && !c.enableCalled_ && activeInHierarchy_ && !c.destroyed_) {
    c.enableCalled_ = true;
    ObjectStore::guarded(c, "onEnable", &Component::onEnable);
  }
}

Component& Object::addComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  c.refreshActiveAndEnabled();
  // Added during a walk: counted as already run in it, so it first runs in the next frame.
  Engine::current().objects().markWalked(c);
  components_.push_back(std::move(component));
  detail::sceneStructureChanged();  // the object's component list changed
  wake(c);
  return c;
}

void Object::removeComponent(Component& component) {
  if (component.object_ != this || component.destroyed_) return;
  Engine::current().objects().requestRemove(component);
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  refreshActive(p ? p->object().activeInHierarchy() : true);
}

void Object::refreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !building_;
  bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed) {
    detail::sceneStructureChanged();
    // Every component's flag first: a hook of one may ask another.
    for (auto& c : components_) c->refreshActiveAndEnabled();
    // Index loop: a hook may add components. A hook that flips this object's activity back runs a
    // refresh of its own, which then stands for the rest of this one (components and children).
    for (size_t i = 0; i < components_.size(); ++i) {
      if (activeInHierarchy_ != now) return;
      Component& c = *components_[i];
      if (now) {
        wake(c);
      } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        ObjectStore::guarded(c, "onDisable", &Component::onDisable);
      }
    }
  }
  if (activeInHierarchy_ != now) return;
  auto kids = transform_->children();
  for (Transform* child : kids) child->object().refreshActive(activeInHierarchy_);
}

void Object::destroy() {
  if (pendingDestroy_) return;
  Engine::current().objects().requestDestroy(*this);
}

bool Object::pendingDestroy() const {
  for (const Object* o = this; o;) {
    if (o->pendingDestroy_) return true;
    const Transform* p = o->transform_->parent();
    o = p ? &p->object() : nullptr;
  }
  return false;
}

void Object::dontDestroyOnLoad() {
  if (transform_->parent()) {
    log::warning("[Object] dontDestroyOnLoad works on root objects only: " + name_);
    return;
  }
  ObjectStore::detachRoot(*this);
  ObjectStore::attachRoot(*this, &Engine::current().scenes().dontDestroyOnLoadScene());
}

// ---- CloneMap ----

Object* CloneMap::map(const Object* original) const {
  for (auto& [a, b] : objects_)
    if (a == original) return b;
  return nullptr;
}
Component* CloneMap::map(const Component* original) const {
  for (auto& [a, b] : components_)
    if (a == original) return b;
  return nullptr;
}

// ---- ObjectStore ----

ObjectStore::ObjectStore() = default;
ObjectStore::~ObjectStore() { destroyAll(); }

void ObjectStore::guarded(Component& c, const char* what, void (Component::*fn)()) {
  if (fn == &Component::onEnable || fn == &Component::onDisable) detail::sceneStructureChanged();
  try {
    (c.*fn)();
  } catch (const std::exception& e) {
    log::error("[" + ComponentRegistry::instance().nameOf(c) + "] Exception in " + what + " on '" +
               (c.object_ ? c.object_->name() : std::string("?")) + "': " + e.what());
  } catch (...) {
    log::error("[" + ComponentRegistry::instance().nameOf(c) + "] Unknown exception in " + what);
  }
}

Object* ObjectStore::create(std::string name, Transform* parent, std::unique_ptr<Transform> (*make)(Object*),
                            Scene* scene, bool building) {
  auto obj = std::unique_ptr<Object>(new Object(std::move(name), make));
  Object* o = obj.get();
  o->id_ = nextId_++;
  o->building_ = building;
  owned_[o] = std::move(obj);
  if (parent) {
    o->scene_ = parent->object().scene_;
    o->transform_->attachAtCreation(parent);
  } else {
    // A new root is no move: its components wait for the next frame anyway.
    const uint64_t moves = hierarchyMoves_;
    attachRoot(*o, scene);
    hierarchyMoves_ = moves;
  }
  o->refreshActive(parent ? parent->object().activeInHierarchy() : true);
  return o;
}

void ObjectStore::detachRoot(Object& o) {
  if (o.transform_->parent() || !o.scene_) return;
  detail::sceneStructureChanged();
  auto& roots = o.scene_->roots_;
  roots.erase(std::remove(roots.begin(), roots.end(), &o), roots.end());
}

void ObjectStore::attachRoot(Object& o, Scene* scene) {
  if (!scene) {
    auto& sm = Engine::current().scenes();
    scene = sm.adopting_ ? sm.adopting_ : sm.activeScene();
    if (!scene) scene = &sm.createScene("Untitled");
  }
  scene->roots_.push_back(&o);
  detail::sceneStructureChanged();
  adoptScene(o, scene);  // counts as a move
}

void ObjectStore::adoptScene(Object& o, Scene* scene) {
  ++hierarchyMoves_;
  detail::sceneStructureChanged();
  o.scene_ = scene;
  for (Transform* c : o.transform_->children()) adoptScene(c->object(), scene);
}

int ObjectStore::rootIndex(const Object& o) {
  if (!o.scene_) return 0;
  auto& roots = o.scene_->roots_;
  auto it = std::find(roots.begin(), roots.end(), &o);
  return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void ObjectStore::setRootIndex(Object& o, int index) {
  if (!o.scene_) return;
  detail::sceneStructureChanged();
  auto& roots = o.scene_->roots_;
  roots.erase(std::remove(roots.begin(), roots.end(), &o), roots.end());
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, &o);
}

void ObjectStore::requestDestroy(Object& o) {
  // Only the object is marked: its subtree is what lies under it at the end of the frame.
  o.pendingDestroy_ = true;
  detail::sceneStructureChanged();
  pendingDestroy_.emplace_back(&o);
}

void ObjectStore::markWalked(Component& c) const {
  if (walk_ == Walk::Update) c.updatedIn_ = updatePass_;
  if (walk_ == Walk::LateUpdate) c.lateUpdatedIn_ = latePass_;
}

void ObjectStore::requestRemove(Component& c) {
  c.destroyed_ = true;  // no longer found or updated; callbacks run at the end of the frame
  c.refreshActiveAndEnabled();
  detail::sceneStructureChanged();
  pendingRemove_.emplace_back(&c.object(), &c);
}

void ObjectStore::destroyTree(Object& o) {
  // Disable and destroy callbacks parent first, then children.
  for (auto& c : o.components_) {
    if (c->enableCalled_) {
      c->enableCalled_ = false;
      guarded(*c, "onDisable", &Component::onDisable);
    }
  }
  // Index loop: onDestroy may remove a sibling component, which still gets its own onDestroy.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    c.destroyed_ = true;
    c.refreshActiveAndEnabled();
    if (c.awoken_ && !c.destroyCalled_) {
      c.destroyCalled_ = true;
      guarded(c, "onDestroy", &Component::onDestroy);
    }
  }
  for (auto& c : o.components_) c->life_.reset();
  auto kids = o.transform_->children();
  for (Transform* k : kids) destroyTree(k->object());
}

void ObjectStore::destroyNow(Object& o) {
  o.walk([](Object& x) { x.pendingDestroy_ = true; });
  detail::sceneStructureChanged();
  destroyTree(o);
  freeTree(o);
}

void ObjectStore::discardBuilt(Object& o) { freeTree(o); }

void ObjectStore::freeTree(Object& o) {
  detail::sceneStructureChanged();
  // Unhook from the hierarchy, expire weak references, then free the subtree children first.
  detachRoot(o);
  o.transform_->detachFromParent();
  std::vector<Object*> all;
  o.walk([&](Object& x) { all.push_back(&x); });
  for (Object* x : all) x->life_.reset();
  // A walk holds plain pointers to what it has still to visit; an address freed now may come back.
  if (walk_ != Walk::None) freedInWalk_.insert(freedInWalk_.end(), all.begin(), all.end());
  for (auto it = all.rbegin(); it != all.rend(); ++it) owned_.erase(*it);
}

void ObjectStore::flushDestroyed() {
  // Destroy callbacks may request more destruction; loop until quiet.
  for (int guard = 0; guard < 16 && (!pendingDestroy_.empty() || !pendingRemove_.empty()); ++guard) {
    auto removes = std::move(pendingRemove_);
    pendingRemove_.clear();
    for (auto& entry : removes) {
      Object* o = entry.first.get();
      Component* target = entry.second;
      if (!o) continue;
      auto it = std::find_if(o->components_.begin(), o->components_.end(),
                             [target](auto& p) { return p.get() == target; });
      if (it == o->components_.end()) continue;
      Component& c = **it;
      if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", &Component::onDisable);
      }
      if (c.awoken_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        guarded(c, "onDestroy", &Component::onDestroy);
      }
      auto keep = std::move(*it);
      o->components_.erase(it);
      detail::sceneStructureChanged();
    }
    auto destroys = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : destroys)
      if (Object* o = ref.get()) destroyNow(*o);
  }
}

void ObjectStore::destroyAll() {
  std::vector<Object*> roots;
  for (auto& [k, v] : owned_)
    if (!v->transform_->parent()) roots.push_back(v.get());
  std::sort(roots.begin(), roots.end(), [](Object* a, Object* b) { return a->id_ < b->id_; });
  for (Object* r : roots)
    if (owned_.count(r)) destroyNow(*r);
  owned_.clear();
}

// Calls `perComponent` on each component of every active object of the scenes, roots in order,
// depth first. Components added during the walk wait for the next frame. A callback may free objects
// (a scene loaded at once from an update), so each object's lifetime is checked before it is touched again.
// The child lists are copied as the walk reaches them into one reused buffer, and an object freed in
// the walk is known by the list freeTree keeps meanwhile: no allocation and no reference count per object.
template <class Fn>
void ObjectStore::forActive(Object& o, Fn& perComponent) {
  // The parent was checked on the way down: the object's own request is enough here.
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  const auto& comps = o.components();
  size_t n = comps.size();
  for (size_t i = 0; i < n && i < comps.size(); ++i) {
    perComponent(*comps[i]);
    if (freedInWalk(&o)) return;
    if (!o.activeInHierarchy() || o.destroyRequested()) break;
  }
  if (!o.activeInHierarchy()) return;
  const auto& kids = o.transform().children();
  const size_t from = walkBuffer_.size();
  for (Transform* k : kids) walkBuffer_.push_back(&k->object());
  const size_t to = walkBuffer_.size();
  // By index: the nested walks push behind this range and may move the buffer.
  for (size_t k = from; k < to; ++k) {
    Object* child = walkBuffer_[k];
    if (!freedInWalk(child)) forActive(*child, perComponent);
  }
  walkBuffer_.resize(from);
}

template <class Fn>
void ObjectStore::walkActiveComponents(const std::vector<Scene*>& scenes, Fn& perComponent) {
  auto& sm = Engine::current().scenes();
  freedInWalk_.clear();
  walkBuffer_.clear();
  for (Scene* s : scenes) {
    // A scene may have been unloaded by an earlier callback of this walk.
    if (!sm.isLive(s)) continue;
    const auto& roots = s->rootObjects();
    walkBuffer_.assign(roots.begin(), roots.end());
    for (size_t r = 0, n = walkBuffer_.size(); r < n; ++r) {
      Object* root = walkBuffer_[r];
      if (!freedInWalk(root)) forActive(*root, perComponent);
    }
    walkBuffer_.clear();
  }
}

// The cache: what a walk of these scenes meets while nothing changes (sceneStructureVersion holds).
// Nodes are the objects it visits, in order, each with the child list it copies; calls are their
// enabled components. Every change a walk could notice (activity, destruction, child and root lists,
// component lists, enabling, scenes) moves the version.
void ObjectStore::buildWalkCache(const std::vector<Scene*>& scenes) {
  WalkCache& w = walkCache_;
  w.scenes = scenes;
  w.nodes.clear();
  w.snapshots.clear();
  w.calls.clear();
  w.sceneRoots.clear();
  auto& sm = Engine::current().scenes();
  for (Scene* s : scenes) {
    const uint32_t from = static_cast<uint32_t>(w.snapshots.size());
    if (sm.isLive(s)) w.snapshots.insert(w.snapshots.end(), s->rootObjects().begin(), s->rootObjects().end());
    const uint32_t to = static_cast<uint32_t>(w.snapshots.size());
    w.sceneRoots.push_back({from, to});
    for (uint32_t r = from; r < to; ++r) addWalkNode(w.snapshots[r], -1, r);
  }
  w.version = detail::sceneStructureVersion;
  w.stale = false;
}

void ObjectStore::addWalkNode(Object* o, int32_t parent, uint32_t place) {
  if (!o->activeInHierarchy() || o->destroyRequested()) return;
  WalkCache& w = walkCache_;
  const auto node = static_cast<uint32_t>(w.nodes.size());
  const auto& comps = o->components();
  w.nodes.push_back({o, parent, place, static_cast<uint32_t>(comps.size()), 0, 0});
  for (size_t i = 0; i < comps.size(); ++i) {
    const Component& c = *comps[i];
    if (!c.enabled_ || c.destroyed_) continue;
    // An empty hook changes nothing; a start still to come does (and marks the component started).
    uint32_t idle = 0;
    if ((c.emptyHooks_ & Component::kEmptyUpdate) && c.started_) idle |= kIdleInUpdate;
    if (c.emptyHooks_ & Component::kEmptyLateUpdate) idle |= kIdleInLateUpdate;
    w.calls.push_back({comps[i].get(), node, static_cast<uint32_t>(i), idle});
  }
  const auto from = static_cast<uint32_t>(w.snapshots.size());
  for (Transform* k : o->transform().children()) w.snapshots.push_back(&k->object());
  const auto to = static_cast<uint32_t>(w.snapshots.size());
  w.nodes[node].kidsFrom = from;
  w.nodes[node].kidsTo = to;
  for (uint32_t k = from; k < to; ++k) addWalkNode(w.snapshots[k], static_cast<int32_t>(node), k);
}

// A pass over the cache: the calls in order while the version holds. When a call changes the
// structure, the pass goes on exactly as the plain walk would from there: the rest of that object,
// its children as they are now, then what the cached lists (the copies the plain walk would hold)
// still have to visit at each level up, then the scenes after.
template <class Fn>
void ObjectStore::walkCached(const std::vector<Scene*>& scenes, uint32_t idleBit, Fn& perComponent) {
  const WalkCache& w = walkCache_;
  freedInWalk_.clear();
  walkBuffer_.clear();
  for (size_t k = 0, n = w.calls.size(); k < n; ++k) {
    if (w.calls[k].idle & idleBit) continue;  // its hook is empty: the plain walk would change nothing
    perComponent(*w.calls[k].component);
    if (detail::sceneStructureVersion != w.version) [[unlikely]] {
      resumeWalk(scenes, w.calls[k], perComponent);
      return;
    }
  }
}

template <class Fn>
void ObjectStore::resumeWalk(const std::vector<Scene*>& scenes, WalkCache::Call at, Fn& perComponent) {
  const WalkCache& w = walkCache_;
  const WalkCache::Node& node = w.nodes[at.node];
  Object& o = *node.object;
  // The rest of forActive(o) after its component at.index.
  bool kids = !freedInWalk(&o);
  if (kids && o.activeInHierarchy() && !o.destroyRequested()) {
    const auto& comps = o.components();
    for (size_t i = at.index + 1; i < node.components && i < comps.size(); ++i) {
      perComponent(*comps[i]);
      if (freedInWalk(&o)) {
        kids = false;
        break;
      }
      if (!o.activeInHierarchy() || o.destroyRequested()) break;
    }
  }
  if (kids && o.activeInHierarchy()) {
    const size_t from = walkBuffer_.size();
    for (Transform* t : o.transform().children()) walkBuffer_.push_back(&t->object());
    const size_t to = walkBuffer_.size();
    for (size_t k = from; k < to; ++k)
      if (Object* child = walkBuffer_[k]; !freedInWalk(child)) forActive(*child, perComponent);
    walkBuffer_.resize(from);
  }
  // Up the cached lists: the siblings after each node on the way to its root, then the later roots.
  int32_t current = static_cast<int32_t>(at.node);
  for (int32_t parent = node.parent; parent >= 0; current = parent, parent = w.nodes[static_cast<size_t>(parent)].parent) {
    const WalkCache::Node& p = w.nodes[static_cast<size_t>(parent)];
    for (uint32_t k = w.nodes[static_cast<size_t>(current)].place + 1; k < p.kidsTo; ++k)
      if (Object* sibling = w.snapshots[k]; !freedInWalk(sibling)) forActive(*sibling, perComponent);
  }
  const uint32_t rootPlace = w.nodes[static_cast<size_t>(current)].place;
  size_t scene = 0;
  while (scene + 1 < w.sceneRoots.size() && rootPlace >= w.sceneRoots[scene].second) ++scene;
  for (uint32_t r = rootPlace + 1; r < w.sceneRoots[scene].second; ++r)
    if (Object* root = w.snapshots[r]; !freedInWalk(root)) forActive(*root, perComponent);
  auto& sm = Engine::current().scenes();
  for (size_t s = scene + 1; s < scenes.size(); ++s) {
    if (!sm.isLive(scenes[s])) continue;
    const auto& roots = scenes[s]->rootObjects();
    walkBuffer_.assign(roots.begin(), roots.end());
    for (size_t r = 0, n = walkBuffer_.size(); r < n; ++r)
      if (Object* root = walkBuffer_[r]; !freedInWalk(root)) forActive(*root, perComponent);
    walkBuffer_.clear();
  }
}

template <class Fn>
void ObjectStore::walkOnce(const std::vector<Scene*>& scenes, Walk kind, Fn&& perComponent) {
  walk_ = kind;
  struct Done {
    ObjectStore& store;
    ~Done() {
      store.walk_ = Walk::None;
      store.freedInWalk_.clear();
      store.walkBuffer_.clear();
    }
  } done{*this};
  if (walkCache_.stale || walkCache_.version != detail::sceneStructureVersion || walkCache_.scenes != scenes)
    buildWalkCache(scenes);
  // The walk snapshots child lists as it goes: an object moved meanwhile may be met twice (the
  // stamps skip it) or not at all, so while moves happen a further pass runs whatever was missed.
  for (int pass = 0; pass < 8; ++pass) {
    uint64_t moves = hierarchyMoves_;
    if (pass == 0)
      walkCached(scenes, kind == Walk::Update ? kIdleInUpdate : kIdleInLateUpdate, perComponent);
    else
      walkActiveComponents(scenes, perComponent);
    if (hierarchyMoves_ == moves) break;
  }
}

void ObjectStore::updateAll(const std::vector<Scene*>& scenes) {
  const uint32_t pass = ++updatePass_;
  walkOnce(scenes, Walk::Update, [this, pass](Component& c) {
    if (!c.enabled_ || c.destroyed_ || !c.enableCalled_ || c.updatedIn_ == pass) return;
    c.updatedIn_ = pass;
    if (!c.started_) {
      c.started_ = true;
      // The cache counted it as still to start; once started, an empty update lets it pass it by.
      if (c.emptyHooks_ & Component::kEmptyUpdate) walkCache_.stale = true;
      std::weak_ptr<LifeToken> life = c.life_;
      guarded(c, "start", &Component::start);
      if (life.expired() || !c.enabled_ || c.destroyed_ || !c.object_->activeInHierarchy()) return;
    }
    guarded(c, "update", &Component::update);
  });
}

void ObjectStore::lateUpdateAll(const std::vector<Scene*>& scenes) {
  const uint32_t pass = ++latePass_;
  walkOnce(scenes, Walk::LateUpdate, [pass](Component& c) {
    if (!c.started_ || !c.enabled_ || c.destroyed_ || c.lateUpdatedIn_ == pass) return;
    c.lateUpdatedIn_ = pass;
    guarded(c, "lateUpdate", &Component::lateUpdate);
  });
}

}  // namespace engine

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

bool Component::isActiveAndEnabled() const {
  return object_ && enabled_ && !destroyed_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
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
  // Added during a walk: counted as already run in it, so it first runs in the next frame.
  Engine::current().objects().markWalked(c);
  components_.push_back(std::move(component));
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
    // Index loop: a hook may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (now) {
        wake(c);
      } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        ObjectStore::guarded(c, "onDisable", &Component::onDisable);
      }
    }
  }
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
  adoptScene(o, scene);  // counts as a move
}

void ObjectStore::adoptScene(Object& o, Scene* scene) {
  ++hierarchyMoves_;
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
  auto& roots = o.scene_->roots_;
  roots.erase(std::remove(roots.begin(), roots.end(), &o), roots.end());
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, &o);
}

void ObjectStore::requestDestroy(Object& o) {
  // Only the object is marked: its subtree is what lies under it at the end of the frame.
  o.pendingDestroy_ = true;
  pendingDestroy_.emplace_back(&o);
}

void ObjectStore::markWalked(Component& c) const {
  if (walk_ == Walk::Update) c.updatedIn_ = updatePass_;
  if (walk_ == Walk::LateUpdate) c.lateUpdatedIn_ = latePass_;
}

void ObjectStore::requestRemove(Component& c) {
  c.destroyed_ = true;  // no longer found or updated; callbacks run at the end of the frame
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
  destroyTree(o);
  freeTree(o);
}

void ObjectStore::discardBuilt(Object& o) { freeTree(o); }

void ObjectStore::freeTree(Object& o) {
  // Unhook from the hierarchy, expire weak references, then free the subtree children first.
  detachRoot(o);
  o.transform_->detachFromParent();
  std::vector<Object*> all;
  o.walk([&](Object& x) { all.push_back(&x); });
  for (Object* x : all) x->life_.reset();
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

namespace {
// Calls `perComponent` on each component of every active object of the scenes, roots in order,
// depth first. Components added during the walk wait for the next frame. A callback may free objects
// (a scene loaded at once from an update), so each object's lifetime is checked before it is touched again.
template <class Fn>
void forActive(Object& o, Fn& perComponent) {
  // The parent was checked on the way down: the object's own request is enough here.
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  std::weak_ptr<LifeToken> life = o.lifetime();
  const auto& comps = o.components();
  size_t n = comps.size();
  for (size_t i = 0; i < n && i < comps.size(); ++i) {
    perComponent(*comps[i]);
    if (life.expired()) return;
    if (!o.activeInHierarchy() || o.destroyRequested()) break;
  }
  if (!o.activeInHierarchy()) return;
  std::vector<WeakRef<Object>> kids;
  for (Transform* k : o.transform().children()) kids.emplace_back(&k->object());
  for (auto& k : kids)
    if (Object* child = k.get()) forActive(*child, perComponent);
}

template <class Fn>
void walkActiveComponents(const std::vector<Scene*>& scenes, Fn&& perComponent) {
  auto& sm = Engine::current().scenes();
  for (Scene* s : scenes) {
    // A scene may have been unloaded by an earlier callback of this walk.
    if (!sm.isLive(s)) continue;
    const auto& roots = s->rootObjects();
    std::vector<WeakRef<Object>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
      if (Object* root = r.get()) forActive(*root, perComponent);
  }
}
}  // namespace

template <class Fn>
void ObjectStore::walkOnce(const std::vector<Scene*>& scenes, Walk kind, Fn&& perComponent) {
  walk_ = kind;
  struct Done {
    Walk& w;
    ~Done() { w = Walk::None; }
  } done{walk_};
  // The walk snapshots child lists as it goes: an object moved meanwhile may be met twice (the
  // stamps skip it) or not at all, so while moves happen a further pass runs whatever was missed.
  for (int pass = 0; pass < 8; ++pass) {
    uint64_t moves = hierarchyMoves_;
    walkActiveComponents(scenes, perComponent);
    if (hierarchyMoves_ == moves) break;
  }
}

void ObjectStore::updateAll(const std::vector<Scene*>& scenes) {
  const uint32_t pass = ++updatePass_;
  walkOnce(scenes, Walk::Update, [pass](Component& c) {
    if (!c.enabled_ || c.destroyed_ || !c.enableCalled_ || c.updatedIn_ == pass) return;
    c.updatedIn_ = pass;
    if (!c.started_) {
      c.started_ = true;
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

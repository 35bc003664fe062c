#pragma once
// Engine objects and their components, with the usual life cycle:
// awake -> enable -> start (before the first update) -> update/late update -> disable -> destroy.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/transform.hpp"

namespace engine {

class Object;
class Scene;

// Shared by weak references: expires when its owner is destroyed.
struct LifeToken {
  ~LifeToken() { ++endedCount(); }
  // How many tokens have ended so far (main thread): while it stays, no weak reference has expired,
  // so whoever watches lifetimes may skip a look.
  static uint64_t ended() { return endedCount(); }

 private:
  static uint64_t& endedCount() {
    static uint64_t n = 0;
    return n;
  }
};

// Object layers (0..31) that cameras' culling masks select.
constexpr int kDefaultLayer = 0;
constexpr int kUiLayer = 5;
constexpr int kLayerCount = 32;
// "Default", "UI" or a number 0..31 in text; -1 for anything else.
int layerFromName(std::string_view name);

// Bumped whenever what a walk of the loaded scenes finds may change: a component enabled, disabled or
// removed, an object (de)activated, destroyed or moved in the hierarchy, roots reordered, scenes loaded or
// unloaded. Lets a cache of such a walk (the renderer's meshes and lights) skip the walk while it holds.
namespace detail {
inline uint64_t sceneStructureVersion = 1;
inline void sceneStructureChanged() { ++sceneStructureVersion; }
}  // namespace detail

class Component {
 public:
  Component() = default;
  // Copies carry data only; the copy belongs to no object until added to one.
  Component(const Component&) : Component() {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  Object& object() const { return *object_; }
  Transform& transform() const;
  bool attached() const { return object_ != nullptr; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, not removed, and its object active in the hierarchy; kept as a flag of its own (see
  // refreshActiveAndEnabled), so the per-frame checks of systems read only the component.
  bool isActiveAndEnabled() const { return activeAndEnabled_; }
  std::weak_ptr<LifeToken> lifetime() const { return life_; }
  bool destroyed() const { return destroyed_; }

  // Convenience lookups on the owning object.
  template <class T> T* getComponent() const;

  // Life cycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Called on a copy after the whole subtree was cloned, so references into the original
  // subtree can be pointed at their copies.
  virtual void onCloned(const class CloneMap&) {}

  // Notes which of update and late update T leaves as Component's empty ones, so the frame
  // walks may pass them by. Done where the type is known (templated adds, the registry); a component
  // added without it is walked in full.
  // A name T hides or overloads counts as defined: only a hook that is plainly Component's is passed by.
  template <class T>
  void noteEmptyHooks() {
    using Hook = void (Component::*)();
    constexpr bool update = requires { requires std::is_same_v<decltype(&T::update), Hook>; };
    constexpr bool late = requires { requires std::is_same_v<decltype(&T::lateUpdate), Hook>; };
    emptyHooks_ = static_cast<uint8_t>((update ? kEmptyUpdate : 0) | (late ? kEmptyLateUpdate : 0));
  }

 private:
  friend class Object;
  friend class ObjectStore;
  static constexpr uint8_t kEmptyUpdate = 1, kEmptyLateUpdate = 2;
  // Recomputes the cached answer of isActiveAndEnabled: called by whatever changes one of its inputs
  // (the object it joins, enabled_, destroyed_, the object's activeInHierarchy_), before any hook runs.
  void refreshActiveAndEnabled();
  uint8_t emptyHooks_ = 0;
  bool activeAndEnabled_ = false;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroyed_ = false;      // removed or destroyed: no longer found or updated
  bool destroyCalled_ = false;  // onDestroy ran (a pending removal has not run it yet)
  // The update and late-update walks that last ran this component: once per frame, however the
  // hierarchy moves during a walk.
  uint32_t updatedIn_ = 0;
  uint32_t lateUpdatedIn_ = 0;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

class Object {
 public:
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Creates an object in the active scene (or under `parent`). It is active and awake at once.
  static Object* create(std::string name, Transform* parent = nullptr);
  // Same, with a transform of a derived kind (rect transforms).
  template <class TTransform>
  static Object* createWith(std::string name, Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer >= 0 && layer < kLayerCount ? layer : kDefaultLayer; }
  int instanceId() const { return id_; }
  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Deferred to the end of the frame; takes what is under the object then (a child moved out
  // meanwhile lives on). Safe to call twice.
  void destroy();
  // Destroy was asked for this object or one of its current ancestors.
  bool pendingDestroy() const;
  // Destroy was asked for this very object.
  bool destroyRequested() const { return pendingDestroy_; }
  std::weak_ptr<LifeToken> lifetime() const { return life_; }

  // Keeps the object (a root) across single scene loads.
  void dontDestroyOnLoad();

  // Components.
  template <class T, class... A> T& addComponent(A&&... args);
  Component& addComponent(std::unique_ptr<Component> component);
  void removeComponent(Component& component);  // deferred like destroy
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> T* getComponentInParent(bool includeInactive = false) const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Depth-first walk over this object and its descendants.
  template <class F> void walk(F&& f, bool includeInactive = true);

 private:
  friend class Transform;
  friend class ObjectStore;
  friend class SceneManager;
  friend class Component;
  friend class Builder;
  Object(std::string name, std::unique_ptr<Transform> (*makeTransform)(Object*));
  void refreshActive(bool parentActive);
  void wake(Component& c);
  static Object* createImpl(std::string name, Transform* parent, std::unique_ptr<Transform> (*make)(Object*));

  std::string name_;
  std::string tag_;
  int layer_ = kDefaultLayer;
  int id_;
  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;  // destroy() asked for this very object
  bool building_ = false;  // being loaded: no life cycle until the load activates it
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// Original -> copy, for Component::onCloned.
class CloneMap {
 public:
  void add(const Object* original, Object* copy) { objects_.emplace_back(original, copy); }
  void add(const Component* original, Component* copy) { components_.emplace_back(original, copy); }
  Object* map(const Object* original) const;
  Component* map(const Component* original) const;
  template <class T> T* map(T* original) const {
    if constexpr (std::is_base_of_v<Component, T>) {
      auto* c = map(static_cast<const Component*>(original));
      return c ? static_cast<T*>(c) : original;
    } else if constexpr (std::is_same_v<T, Transform>) {
      if (!original) return nullptr;
      auto* o = map(&original->object());
      return o ? &o->transform() : original;
    } else {
      auto* o = map(static_cast<const Object*>(original));
      return o ? o : original;
    }
  }

 private:
  std::vector<std::pair<const Object*, Object*>> objects_;
  std::vector<std::pair<const Component*, Component*>> components_;
};

// A reference that turns null when its target is destroyed.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* target) : ptr_(target) {  // NOLINT: implicit by design
    if (target) life_ = target->lifetime();
  }
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

// ---- templates ----

template <class T>
T* Component::getComponent() const {
  return object_ ? object_->getComponent<T>() : nullptr;
}

template <class TTransform>
Object* Object::createWith(std::string name, Transform* parent) {
  return createImpl(std::move(name), parent,
                    [](Object* o) -> std::unique_ptr<Transform> { return std::make_unique<TTransform>(o); });
}

template <class T, class... A>
T& Object::addComponent(A&&... args) {
  auto component = std::make_unique<T>(std::forward<A>(args)...);
  component->template noteEmptyHooks<T>();
  return static_cast<T&>(addComponent(std::move(component)));
}

template <class T>
T* Object::getComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::getComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_.get(); t; t = t->parent()) {
    const Object& o = t->object();
    if (!includeInactive && !o.activeInHierarchy()) continue;
    if (auto* c = o.getComponent<T>()) return c;
  }
  return nullptr;
}

template <class F>
void Object::walk(F&& f, bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return;
  f(*this);
  // Copy: the callback may reparent or create children.
  auto kids = transform_->children();
  for (Transform* child : kids) child->object().walk(f, includeInactive);
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<Object*>(this)->walk(
      [&](Object& o) {
        for (auto* c : o.getComponents<T>()) out.push_back(c);
      },
      includeInactive);
  return out;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  auto all = getComponentsInChildren<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine

#pragma once
// Owns every engine object; runs behaviour updates and end-of-frame destruction. Engine-internal.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Scene;

class ObjectStore {
 public:
  ObjectStore();
  ~ObjectStore();

  Object* create(std::string name, Transform* parent, std::unique_ptr<Transform> (*make)(Object*), Scene* scene,
                 bool building);
  void requestDestroy(Object& o);
  void requestRemove(Component& c);
  void flushDestroyed();  // end of frame
  void destroyNow(Object& o);  // with life cycle, children first unhooked
  void discardBuilt(Object& o);  // never-awoken objects of a failed load: no life cycle
  void destroyAll();

  void updateAll(const std::vector<Scene*>& scenes);
  void lateUpdateAll(const std::vector<Scene*>& scenes);
  size_t count() const { return owned_.size(); }

  // Root bookkeeping shared with Transform and SceneManager.
  static void detachRoot(Object& o);
  static void attachRoot(Object& o, Scene* scene);
  static void adoptScene(Object& o, Scene* scene);
  static int rootIndex(const Object& o);
  static void setRootIndex(Object& o, int index);

  // A component added during an update walk first runs in the next frame.
  void markWalked(Component& c) const;

  // Runs a life-cycle call, logging an exception instead of letting it escape.
  static void guarded(Component& c, const char* what, void (Component::*fn)());

 private:
  enum class Walk { None, Update, LateUpdate };
  template <class Fn> void walkOnce(const std::vector<Scene*>& scenes, Walk kind, Fn&& perComponent);
  static constexpr uint32_t kIdleInUpdate = 1, kIdleInLateUpdate = 2;
  template <class Fn> void walkActiveComponents(const std::vector<Scene*>& scenes, Fn& perComponent);
  template <class Fn> void forActive(Object& o, Fn& perComponent);
  struct WalkCache {
    struct Node {
      Object* object;
      int32_t parent;       // node index; -1 for a root
      uint32_t place;       // index of the object in its parent's (or its scene's) list in `snapshots`
      uint32_t components;  // the object's component count
      uint32_t kidsFrom, kidsTo;  // its child list in `snapshots`
    };
    struct Call {
      Component* component;
      uint32_t node;
      uint32_t index;  // in the object's component list
      // Walks that have nothing to run here: bit 1 the update walk (started, empty update), bit 2
      // the late one (empty late update).
      uint32_t idle;
    };
    uint64_t version = 0;
    bool stale = false;  // a component it holds as still to start has started
    std::vector<Scene*> scenes;
    std::vector<Node> nodes;
    std::vector<Object*> snapshots;                         // root and child lists as a walk copies them
    std::vector<std::pair<uint32_t, uint32_t>> sceneRoots;  // per scene, its roots in `snapshots`
    std::vector<Call> calls;
  };
  void buildWalkCache(const std::vector<Scene*>& scenes);
  void addWalkNode(Object* o, int32_t parent, uint32_t place);
  template <class Fn> void walkCached(const std::vector<Scene*>& scenes, uint32_t idleBit, Fn& perComponent);
  template <class Fn> void resumeWalk(const std::vector<Scene*>& scenes, WalkCache::Call at, Fn& perComponent);
  // Freed during the running walk (rare: a scene loaded at once from an update).
  bool freedInWalk(const Object* o) const {
    return !freedInWalk_.empty() && std::find(freedInWalk_.begin(), freedInWalk_.end(), o) != freedInWalk_.end();
  }
  void destroyTree(Object& o);
  void freeTree(Object& o);
  std::unordered_map<const Object*, std::unique_ptr<Object>> owned_;
  std::vector<WeakRef<Object>> pendingDestroy_;
  std::vector<std::pair<WeakRef<Object>, Component*>> pendingRemove_;
  int nextId_ = 1;
  Walk walk_ = Walk::None;
  std::vector<Object*> walkBuffer_;   // the walk's copies of child and root lists, innermost last
  std::vector<Object*> freedInWalk_;
  WalkCache walkCache_;
  uint32_t updatePass_ = 0, latePass_ = 0;
  static inline uint64_t hierarchyMoves_ = 0;  // roots attached, objects re-parented
  friend class Object;
};

}  // namespace engine

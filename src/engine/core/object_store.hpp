#pragma once
// Owns every engine object; runs behaviour updates and end-of-frame destruction. Engine-internal.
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
  void destroyTree(Object& o);
  void freeTree(Object& o);
  std::unordered_map<const Object*, std::unique_ptr<Object>> owned_;
  std::vector<WeakRef<Object>> pendingDestroy_;
  std::vector<std::pair<WeakRef<Object>, Component*>> pendingRemove_;
  int nextId_ = 1;
  Walk walk_ = Walk::None;
  uint32_t updatePass_ = 0, latePass_ = 0;
  static inline uint64_t hierarchyMoves_ = 0;  // roots attached, objects re-parented
  friend class Object;
};

}  // namespace engine

#pragma once
// Scenes: files under assets/scenes, loaded and unloaded over frames, single or additive.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"

namespace engine {

class JsonValue;  // opaque JSON node (see json_value.hpp, included by .cpp files only)
class FieldReader;
struct LoadContext;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  const std::vector<Object*>& rootObjects() const { return roots_; }
  // A section of the file's "settings" object (null reader when absent).
  bool hasSetting(std::string_view section) const;
  FieldReader setting(std::string_view section) const;
  // Finds a root object by name (first match).
  Object* findRoot(std::string_view name) const;

 private:
  friend class SceneManager;
  friend class Object;
  friend class ObjectStore;
  friend class Transform;
  std::string name_;
  int handle_ = 0;
  bool loaded_ = false;
  bool unloading_ = false;
  std::vector<Object*> roots_;
  std::shared_ptr<const JsonValue> settings_;
  std::shared_ptr<LoadContext> settingsContext_;  // so a bad setting's error names the file
  std::string file_;
};

class SceneManager {
 public:
  // Starts loading assets/scenes/NAME.json; completes in a later frame.
  AsyncOperationPtr loadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Loads at once (tests, the command line); throws std::runtime_error naming file, object and field.
  Scene& loadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  bool hasPendingOperations() const { return !pending_.empty(); }
  AsyncOperationPtr unloadSceneAsync(const std::string& name);
  AsyncOperationPtr unloadSceneAsync(Scene& scene);

  Scene* activeScene() const { return active_; }
  bool setActiveScene(Scene& scene);
  Scene* getSceneByName(std::string_view name) const;
  // Loaded scenes in load order (the keep-across-loads scene excluded).
  std::vector<Scene*> loadedScenes() const;
  // Whether the scene is still loaded (or is the keep-across-loads scene); no allocation.
  bool isLive(const Scene* scene) const;
  size_t sceneCount() const;
  Scene& dontDestroyOnLoadScene() { return *persistent_; }

  // Every component of type T in the loaded scenes, depth first in scene and sibling order.
  template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  template <class T> T* findObjectOfType(bool includeInactive = false) const;
  Object* find(std::string_view name) const;  // active objects, by name
  // Moves a root object (with its subtree) into another loaded scene; false for a child or an unloaded scene.
  bool moveObjectToScene(Object& object, Scene& scene);

  // Raised after a scene's objects are awake / before its objects are destroyed.
  Event<Scene&> sceneLoaded;
  Event<Scene&> sceneUnloading;
  Event<Scene&> activeSceneChanged;

  // For the engine.
  SceneManager();
  ~SceneManager();
  void endOfFrame();  // advances pending operations, reports completions
  void unloadAll();
  Scene& createScene(const std::string& name);  // an empty loaded scene

 private:
  friend class Object;
  friend class ObjectStore;
  struct Pending;
  void step(Pending& p);
  bool loadQueuedBefore(const std::string& name, const Pending* before) const;
  Scene* byHandle(int handle) const;
  Scene& loadSceneFromDoc(const std::string& name, const std::shared_ptr<const JsonValue>& doc,
                          const std::string& file, LoadSceneMode mode);
  AsyncOperationPtr queueRelease();
  friend class AssetStore;
  // Builds the scene's objects asleep, unlisted; wakeScene lists it and wakes it.
  std::unique_ptr<Scene> buildScene(const std::string& name, const std::shared_ptr<const JsonValue>& doc,
                                    const std::string& file);
  Scene& wakeScene(std::unique_ptr<Scene> scene);
  void destroyScene(Scene& scene);
  void moveRoot(Object& object, Scene& scene);
  void forEachObject(const std::function<void(Object&)>& f, bool includeInactive) const;

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  // The scene being woken or destroyed: root objects made meanwhile without a parent (by awake, a
  // loaded-scene handler or onDestroy) join it, so they neither land in a scene about to go nor outlive
  // their own scene by accident. The innermost load or unload wins.
  Scene* adopting_ = nullptr;
  std::vector<std::unique_ptr<Pending>> pending_;
  int nextHandle_ = 1;
};

template <class T>
std::vector<T*> SceneManager::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  forEachObject(
      [&](Object& o) {
        for (auto* c : o.getComponents<T>())
          if (includeInactive || c->isActiveAndEnabled()) out.push_back(c);
      },
      includeInactive);
  return out;
}

template <class T>
T* SceneManager::findObjectOfType(bool includeInactive) const {
  auto all = findObjectsOfType<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine

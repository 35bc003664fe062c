/*
 * Keeps the list of scenes and takes each one through building, waking and destruction.
 * Asynchronous requests queue as Pending entries that endOfFrame advances in request order, while
 * loadScene goes straight to the shared path, loadSceneFromDoc. That path builds the objects
 * asleep, destroys the loaded scenes in Single mode, then lists and wakes the new scene. A scene
 * being destroyed is flagged unloading_ first, which hides it from the lookups while its objects
 * still exist. Wherever these flags change, detail::sceneStructureChanged is called.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/assets.hpp"
#include "engine/core/builder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/json_value.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_store.hpp"

namespace engine {

// ---- Scene ----

bool Scene::hasSetting(std::string_view section) const {
  return settings_ && settings_->j.is_object() && settings_->j.contains(section);
}

FieldReader Scene::setting(std::string_view section) const {
  if (!hasSetting(section)) return FieldReader();
  return FieldReader(settings_.get(), settingsContext_.get()).child(section);
}

Object* Scene::findRoot(std::string_view name) const {
  for (Object* o : roots_)
    if (o->name() == name) return o;
  return nullptr;
}

// ---- SceneManager ----

struct SceneManager::Pending {
  enum class Kind { Load, Unload, Release } kind;
  AsyncOperationPtr op = std::make_shared<AsyncOperation>();
  std::string name;
  int handle = 0;  // an unload of one given scene (names may repeat across additive loads)
  LoadSceneMode mode = LoadSceneMode::Single;
  // Selects the half of the work step() does next: 0 for the first, 1 for the finish. An unload
  // that waits for a load stays at 0.
  int stage = 0;
  // The document and file name are filled in by a load's first stage and used by its second, one
  // frame later.
  std::shared_ptr<const JsonValue> doc;
  std::string file;
};

SceneManager::SceneManager() {
  // This scene stays out of scenes_, so lookups by name or handle don't return it. Its handle of
  // -1 can't meet the ones counted up from 1, nor the 0 that means "by name" in Pending.
  persistent_ = std::make_unique<Scene>();
  persistent_->name_ = "DontDestroyOnLoad";
  persistent_->loaded_ = true;
  detail::sceneStructureChanged();
  persistent_->handle_ = -1;
}

// Defined here because Pending is complete only in this file, and destroying pending_ needs the
// full type.
SceneManager::~SceneManager() = default;

Scene& SceneManager::createScene(const std::string& name) {
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->handle_ = nextHandle_++;
  s->loaded_ = true;
  detail::sceneStructureChanged();
  Scene& ref = *s;
  scenes_.push_back(std::move(s));
  // loaded_ must already be set, or setActiveScene would refuse the scene.
  if (!active_) setActiveScene(ref);
  return ref;
}

Scene* SceneManager::getSceneByName(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name_ == name && !s->unloading_) return s.get();
  return nullptr;
}

Scene* SceneManager::byHandle(int handle) const {
  for (auto& s : scenes_)
    if (s->handle_ == handle && !s->unloading_) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->loaded_ && !s->unloading_) out.push_back(s.get());
  return out;
}

// The argument is compared by address and not read through, so it may be null or point to a scene
// already erased.
bool SceneManager::isLive(const Scene* scene) const {
  if (scene == persistent_.get()) return true;
  for (auto& s : scenes_)
    if (s.get() == scene) return s->loaded_ && !s->unloading_;
  return false;
}

size_t SceneManager::sceneCount() const { return loadedScenes().size(); }

bool SceneManager::setActiveScene(Scene& scene) {
  if (!scene.loaded_ || scene.unloading_ || &scene == persistent_.get()) return false;
  // Already active counts as success, but raises no event.
  if (active_ == &scene) return true;
  active_ = &scene;
  activeSceneChanged.invoke(scene);
  return true;
}

void SceneManager::forEachObject(const std::function<void(Object&)>& f, bool includeInactive) const {
  auto visit = [&](Scene& s) {
    // Walks a copy, since f may add or move roots and so change roots_ under the loop. Roots added
    // meanwhile are not visited in this pass.
    auto roots = s.roots_;
    for (Object* r : roots) r->walk([&](Object& o) { if (!o.pendingDestroy()) f(o); }, includeInactive);
  };
  for (auto& s : scenes_)
    if (s->loaded_ && !s->unloading_) visit(*s);
  // Visited last, so find() prefers a match in a listed scene to one of the same name here.
  visit(*persistent_);
}

Object* SceneManager::find(std::string_view name) const {
  Object* found = nullptr;
  forEachObject(
      [&](Object& o) {
        if (!found && o.name() == name) found = &o;
      },
      false);
  return found;
}

bool SceneManager::moveObjectToScene(Object& object, Scene& scene) {
  if (object.transform().parent() || !scene.loaded_ || scene.unloading_) return false;
  moveRoot(object, scene);
  return true;
}

void SceneManager::moveRoot(Object& object, Scene& scene) {
  if (object.scene() == &scene) return;
  ObjectStore::detachRoot(object);
  ObjectStore::attachRoot(object, &scene);
}

std::unique_ptr<Scene> SceneManager::buildScene(const std::string& name, const std::shared_ptr<const JsonValue>& doc,
                                                const std::string& file) {
  const nlohmann::json& j = doc->j;
  if (!j.is_object()) throw LoadError(file + ": a scene file must be a JSON object");
  if (j.contains("objects") && !j["objects"].is_array()) throw LoadError(file + ": \"objects\" must be an array");
  if (j.contains("settings") && !j["settings"].is_object()) throw LoadError(file + ": \"settings\" must be an object");

  auto scene = std::make_unique<Scene>();
  scene->name_ = name;
  scene->file_ = file;
  if (j.contains("settings")) {
    // The aliasing constructor shares ownership of the whole document while pointing at its
    // settings node, so the settings outlive the load without a copy.
    scene->settings_ = std::shared_ptr<const JsonValue>(doc, reinterpret_cast<const JsonValue*>(&j["settings"]));
    scene->settingsContext_ = std::make_shared<LoadContext>();
    scene->settingsContext_->file = file;
    scene->settingsContext_->object = "settings";
  }
  Builder builder(file);
  try {
    if (j.contains("objects"))
      for (auto& node : j["objects"]) builder.build(node, nullptr, scene.get());
    builder.resolve();
  } catch (const nlohmann::json::exception& e) {
    // A reader that went to the document directly: still the usual error naming the file.
    builder.discard();
    throw LoadError(file + ": " + clipQuote(e.what()));
  } catch (...) {
    // Discard has to run while the scene still exists, since the objects were built into it;
    // unwinding then frees the scene.
    builder.discard();
    throw;
  }
  return scene;
}

// The scene is listed and marked loaded before its objects wake, so code run by the hooks can
// already look it up. ref survives the push_back because only the owning pointer moves, not the
// Scene.
Scene& SceneManager::wakeScene(std::unique_ptr<Scene> scene) {
  scene->handle_ = nextHandle_++;
  scene->loaded_ = true;
  detail::sceneStructureChanged();
  Scene& ref = *scene;
  scenes_.push_back(std::move(scene));
  if (!active_) setActiveScene(ref);
  Scene* outer = adopting_;
  adopting_ = &ref;
  try {
    Builder::activate(ref.roots_);
  } catch (const LoadError& e) {
    // A hook refused the scene (a context that did not start): the load fails and the scene goes.
    adopting_ = outer;
    // Copied first, because destroyScene frees ref.
    std::string file = ref.file_;
    destroyScene(ref);
    throw LoadError(file + ": " + e.what());
  }
  sceneLoaded.invoke(ref);
  adopting_ = outer;
  return ref;
}

void SceneManager::destroyScene(Scene& scene) {
  // Set before any callback runs, so that sceneUnloading handlers and destroy callbacks no longer
  // find this scene through the lookups.
  scene.unloading_ = true;
  detail::sceneStructureChanged();
  Scene* outer = adopting_;
  adopting_ = &scene;
  sceneUnloading.invoke(scene);
  auto& store = Engine::current().objects();
  // Destroy callbacks may make new roots here; they go too, up to a bound against endless spawning.
  for (int round = 0; round < 16 && !scene.roots_.empty(); ++round) {
    // Copied because destroying a root changes roots_. If one root makes a replacement when
    // destroyed, and each replacement does the same, 16 rounds run and the sixteenth replacement
    // is moved below.
    auto roots = scene.roots_;
    for (Object* r : roots) store.destroyNow(*r);
  }
  if (!scene.roots_.empty()) {
    log::error("[SceneManager] Objects kept being made while '" + scene.name_ +
               "' was unloaded; the last ones move to the DontDestroyOnLoad scene");
    auto roots = scene.roots_;
    for (Object* r : roots) moveRoot(*r, *persistent_);
  }
  adopting_ = outer;
  scene.loaded_ = false;
  detail::sceneStructureChanged();
  // active_ must not keep pointing at a scene about to be freed. The first other loaded scene in
  // list order takes over; with none, active_ stays null.
  if (active_ == &scene) {
    active_ = nullptr;
    for (auto& s : scenes_)
      if (s.get() != &scene && s->loaded_ && !s->unloading_) {
        setActiveScene(*s);
        break;
      }
  }
  // Found again by address, since callbacks above may have changed scenes_. This frees the scene,
  // so the caller's reference is dead afterwards.
  std::erase_if(scenes_, [&](auto& s) { return s.get() == &scene; });
}

// destroyScene erases its own entry, so taking the front each time also covers scenes added by
// callbacks. The persistent scene is emptied last, because the others may have moved objects into
// it; the scene itself stays.
void SceneManager::unloadAll() {
  while (!scenes_.empty()) destroyScene(*scenes_.front());
  auto& store = Engine::current().objects();
  auto roots = persistent_->roots_;
  for (Object* r : roots) store.destroyNow(*r);
}

// Errors reach the caller as exceptions here, whereas step() turns them into a failed operation.
Scene& SceneManager::loadScene(const std::string& name, LoadSceneMode mode) {
  auto& assets = Engine::current().assets();
  std::string path = "scenes/" + name;
  std::string file = assets.resolve(path).string();
  auto doc = assets.loadJson(path);
  return loadSceneFromDoc(name, doc, file, mode);
}

AsyncOperationPtr SceneManager::loadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto p = std::make_unique<Pending>();
  p->kind = Pending::Kind::Load;
  p->name = name;
  p->mode = mode;
  auto op = p->op;
  pending_.push_back(std::move(p));
  return op;
}

AsyncOperationPtr SceneManager::unloadSceneAsync(const std::string& name) {
  auto p = std::make_unique<Pending>();
  p->kind = Pending::Kind::Unload;
  p->name = name;
  auto op = p->op;
  // A load of the same scene queued earlier counts: operations run in request order.
  if (!getSceneByName(name) && !loadQueuedBefore(name, nullptr))
    op->fail("[SceneManager] Scene is not loaded: " + name);
  // Queued even if it has already failed: step() skips it, and endOfFrame removes it and reports
  // its completion.
  pending_.push_back(std::move(p));
  return op;
}

AsyncOperationPtr SceneManager::unloadSceneAsync(Scene& scene) {
  auto op = unloadSceneAsync(scene.name());
  // The overload by name pushes an entry in every case, so back() is this request. The handle then
  // picks this scene even if another shares its name.
  pending_.back()->handle = scene.handle();
  return op;
}

AsyncOperationPtr AssetStore::unloadUnusedAssets() {
  // Runs through the scene manager's queue so it completes in frame order with scene operations.
  return Engine::current().scenes().queueRelease();
}

AsyncOperationPtr SceneManager::queueRelease() {
  auto p = std::make_unique<Pending>();
  p->kind = Pending::Kind::Release;
  auto op = p->op;
  pending_.push_back(std::move(p));
  return op;
}

// With before null the whole queue is searched. step() passes its own entry, so a load requested
// after an unload doesn't hold that unload back.
bool SceneManager::loadQueuedBefore(const std::string& name, const Pending* before) const {
  for (auto& q : pending_) {
    if (q.get() == before) break;
    if (q->kind == Pending::Kind::Load && q->name == name) return true;
  }
  return false;
}

void SceneManager::step(Pending& p) {
  AsyncOperation& op = *p.op;
  if (op.isDone()) return;
  auto& assets = Engine::current().assets();
  try {
    switch (p.kind) {
      case Pending::Kind::Load:
        if (p.stage == 0) {
          std::string path = "scenes/" + p.name;
          p.file = assets.resolve(path).string();
          p.doc = assets.loadJson(path);
          op.setProgress(0.5f);
          p.stage = 1;
        } else {
          loadSceneFromDoc(p.name, p.doc, p.file, p.mode);
          op.complete();
        }
        break;
      case Pending::Kind::Unload:
        if (p.stage == 0) {
          // A finished load stays in pending_ until endOfFrame's cleanup. With a load and an
          // unload of one name queued together, call 1 reads the file, call 2 builds and wakes,
          // call 3 destroys and call 4 completes the unload.
          if (loadQueuedBefore(p.name, &p)) break;  // waits for that load to finish
          Scene* s = p.handle ? byHandle(p.handle) : getSceneByName(p.name);
          if (!s) {
            op.fail("[SceneManager] Scene is not loaded: " + p.name);
            break;
          }
          destroyScene(*s);
          op.setProgress(0.9f);
          p.stage = 1;
        } else {
          op.complete();
        }
        break;
      case Pending::Kind::Release:
        if (p.stage == 0) {
          op.setProgress(0.5f);
          p.stage = 1;
        } else {
          // Waiting for the second stage lets an unload queued just before, if it need not wait
          // itself, destroy its scene one call earlier.
          assets.releaseUnusedNow();
          op.complete();
        }
        break;
    }
  } catch (const std::exception& e) {
    // The error ends this operation alone; the rest of the queue still advances.
    log::error(std::string("[SceneManager] ") + e.what());
    op.fail(e.what());
  }
}

Scene& SceneManager::loadSceneFromDoc(const std::string& name, const std::shared_ptr<const JsonValue>& doc,
                                      const std::string& file, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // Built asleep first, so a bad file leaves the current scenes alone; the old scenes' objects are
    // all gone before the new scene wakes, so its awake and sceneLoaded never meet them.
    std::vector<Scene*> old = loadedScenes();
    auto built = buildScene(name, doc, file);
    // All are flagged before the first is destroyed, so destroyScene can't make another outgoing
    // scene active.
    for (Scene* o : old) o->unloading_ = true;
    detail::sceneStructureChanged();
    for (Scene* o : old) destroyScene(*o);
    Scene& s = wakeScene(std::move(built));
    // Usually changes nothing, as wakeScene activates the scene when none is active. It matters
    // when a callback has made another scene active meanwhile.
    setActiveScene(s);
    return s;
  }
  return wakeScene(buildScene(name, doc, file));
}

void SceneManager::endOfFrame() {
  // Operations advance in request order; each one at most one stage per frame.
  auto count = pending_.size();
  // The count is taken beforehand, so requests made during a step wait for the next frame. Such
  // requests may reallocate pending_, but the Pending objects stay where they are.
  for (size_t i = 0; i < count && i < pending_.size(); ++i) step(*pending_[i]);
  std::vector<AsyncOperationPtr> finished;
  std::erase_if(pending_, [&](auto& p) {
    if (!p->op->isDone()) return false;
    finished.push_back(p->op);
    return true;
  });
  // Reported after the cleanup, so callbacks may queue new operations without disturbing the loop
  // over pending_.
  for (auto& op : finished) op->reportCompletion();
}

}  // namespace engine

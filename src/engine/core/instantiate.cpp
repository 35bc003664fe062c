/*
 * Creates live object trees from templates or from existing objects, in one order: build asleep,
 * place, then wake. Templates go through Builder, while copies go through copyTree, which walks
 * the source and records each original with its copy in a CloneMap. Both paths end in
 * wakeOrDestroy, so placement must be finished before that call. A failure while building discards
 * the partial tree, and a LoadError while waking destroys it.
 */
#include "engine/core/instantiate.hpp"

#include "engine/core/builder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace engine {

namespace {
// Null: the scene new root objects go to (the active one).
Scene* targetScene(Transform* parent) { return parent ? parent->object().scene() : nullptr; }

// Builds the template's tree asleep; nothing stays behind when it fails.
Object* buildAsleep(const TemplateAsset& tpl, Transform* parent) {
  Builder builder(tpl.file);
  try {
    // The parent supplies only the scene here; the callers attach the finished tree to it.
    Object* o = builder.build(tpl.root->j, nullptr, targetScene(parent));
    builder.resolve();
    return o;
  } catch (const nlohmann::json::exception& e) {
    builder.discard();
    // JSON errors become LoadError with the file name in front, so callers meet one error type for
    // malformed data.
    throw LoadError(tpl.file + ": " + clipQuote(e.what()));
  } catch (...) {
    builder.discard();
    throw;
  }
}

// Wakes a placed tree; a tree its hooks refused goes at once and the error names the file.
void wakeOrDestroy(Object* o, const std::string& file) {
  // Code run during activation may already have destroyed the object when the error arrives, so it
  // is looked up again through the weak reference before being destroyed.
  WeakRef<Object> ref(o);
  try {
    Builder::activate({o});
  } catch (const LoadError& e) {
    if (Object* alive = ref.get()) Engine::current().objects().destroyNow(*alive);
    throw LoadError(file.empty() ? std::string(e.what()) : file + ": " + e.what());
  }
}
}  // namespace

Object* instantiate(const TemplateAsset& tpl, Transform* parent, bool worldPositionStays) {
  Object* o = buildAsleep(tpl, parent);
  if (parent) o->transform().setParent(parent, worldPositionStays);
  wakeOrDestroy(o, tpl.file);
  return o;
}

Object* instantiate(const TemplateAsset& tpl, const Vec3& position, const Quat& rotation, Transform* parent) {
  Object* o = buildAsleep(tpl, parent);
  // Parenting comes before the pose, so the requested position and rotation are the last placement
  // written before waking.
  if (parent) o->transform().setParent(parent, false);
  o->transform().setPositionAndRotation(position, rotation);
  wakeOrDestroy(o, tpl.file);
  return o;
}

Object* instantiate(std::string_view templatePath, Transform* parent) {
  auto tpl = Engine::current().assets().loadTemplate(templatePath);
  return instantiate(*tpl, parent, false);
}

namespace {
// Copies one object, then its children, depth first. Each copy enters `made` right after creation,
// so the front is the root of the new tree, which copyPlaced discards if a later step throws.
Object* copyTree(const Object& src, Transform* parent, Scene* scene, CloneMap& map, std::vector<Object*>& made) {
  auto& reg = ComponentRegistry::instance();
  auto& store = Engine::current().objects();
  // Same transform kind as the original: copy through the registry's kinds when it is derived.
  std::unique_ptr<Transform> (*make)(Object*) = nullptr;
  const ComponentRegistry::TransformKind* kind = nullptr;
  const Transform& srcTransform = src.transform();
  // The match is on the exact type, so a class derived from a registered kind does not count as
  // that kind. With no match, `make` stays null and no kind-specific copy runs.
  for (auto& [key, k] : reg.transformKinds()) {
    if (k.type == std::type_index(typeid(srcTransform))) {
      make = k.make;
      kind = &k;
      break;
    }
  }
  Object* o = store.create(src.name(), parent, make, scene, true);
  if (kind && kind->copy) kind->copy(src.transform(), o->transform());
  made.push_back(o);
  map.add(&src, o);
  o->setTag(src.tag());
  o->setLayer(src.layer());
  if (!src.activeSelf()) o->setActive(false);
  o->transform().setLocalPosition(src.transform().localPosition());
  o->transform().setLocalRotation(src.transform().localRotation());
  o->transform().setLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    if (c->destroyed()) continue;
    const auto* entry = reg.entryOf(*c);
    // One component without a registered copy function fails the whole copy, rather than giving a
    // tree that silently lacks it.
    if (!entry || !entry->copy)
      throw std::runtime_error("[Object] Can't copy component '" + reg.nameOf(*c) + "' of '" + src.name() + "'");
    Component& copy = o->addComponent(entry->copy(*c));
    copy.setEnabled(c->enabled());
    map.add(c.get(), &copy);
  }
  for (Transform* child : src.transform().children()) copyTree(child->object(), &o->transform(), scene, map, made);
  return o;
}
}  // namespace

namespace {
// Copies `original` asleep, places it, then wakes it: awake already sees the final pose.
template <class Place>
Object* copyPlaced(const Object& original, Transform* parent, Place&& place) {
  CloneMap map;
  std::vector<Object*> made;
  Object* o = nullptr;
  try {
    o = copyTree(original, nullptr, targetScene(parent), map, made);
  } catch (...) {
    // If creating the root itself failed, `made` is empty and there is no root to discard.
    if (!made.empty()) Engine::current().objects().discardBuilt(*made.front());
    throw;
  }
  // This waits until the whole tree is copied, so the map is complete: a component on the root can
  // find the copy of one on a child, although the child was copied later.
  for (Object* m : made)
    for (auto& c : m->components()) c->onCloned(map);
  place(o->transform());
  wakeOrDestroy(o, "");
  return o;
}
}  // namespace

Object* instantiate(const Object& original, Transform* parent, bool worldPositionStays) {
  return copyPlaced(original, parent, [&](Transform& t) {
    const Transform& from = original.transform();
    // Take an original at local x = 2 under an unscaled, unrotated parent at x = 10. Without a new
    // parent, or with worldPositionStays, the copy is put at world x = 12. Otherwise it keeps the
    // local x = 2 from copyTree, now relative to the new parent.
    if (!parent || worldPositionStays) {
      // The copy is a root for now: its local pose is its world pose.
      t.setPositionAndRotation(from.position(), from.rotation());
      // The world scale must be written before setParent, which is then asked to preserve the
      // world placement.
      if (parent) t.setLocalScale(from.lossyScale());
    }
    if (parent) t.setParent(parent, worldPositionStays);
  });
}

Object* instantiate(const Object& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return copyPlaced(original, parent, [&](Transform& t) {
    if (parent) t.setParent(parent, false);
    t.setPositionAndRotation(position, rotation);
  });
}

}  // namespace engine

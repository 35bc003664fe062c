/*
 * Turns JSON nodes into objects in stages: build() makes objects, components and children
 * depth-first, resolve() runs the queued fixups once the ids are known, and activate() ends the
 * building state and wakes the roots. A template instance is built by a nested Builder with its
 * own ids and fixups, whose objects are then handed to the outer one. Errors carry the place kept
 * in ctx_ (file, object path, component), so that state must follow the walk. After a failure,
 * discard() frees what ctx_.built lists.
 */
#include "engine/core/builder.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace engine {

using nlohmann::json;

void throwLoad(const LoadContext& ctx, std::string_view field, const std::string& message) {
  // Borrows a FieldReader for its where(), so these messages name the place the same way as field
  // errors do.
  throw LoadError(FieldReader(nullptr, const_cast<LoadContext*>(&ctx)).where(field) + ": " + message);
}

// "layer": a name ("Default", "UI") or a number 0..31; -1 for anything else.
int layerValue(const json& v) {
  if (v.is_string()) return layerFromName(v.get<std::string>());
  // The range is tested at 64 bits before narrowing to int, so 4294967296 is refused rather than
  // wrapping to layer 0.
  if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < kLayerCount) return v.get<int>();
  return -1;
}

int readLayer(const LoadContext& ctx, const json& v) {
  const int layer = layerValue(v);
  if (layer < 0) throwLoad(ctx, "layer", "expected \"Default\", \"UI\" or a layer number 0..31");
  return layer;
}

void readTransformNode(const FieldReader& r, Transform& t) {
  // Starts from the current values, so fields left out keep them. An instance that overrides only
  // "position" thus keeps the template's rotation and scale.
  Vec3 p = t.localPosition(), s = t.localScale();
  Quat q = t.localRotation();
  r.read("position", p);
  if (r.has("euler")) {
    Vec3 e(0);
    r.read("euler", e);
    q = math::euler(e);
  }
  // Read after "euler", so an explicit "rotation" wins when a node has both.
  r.read("rotation", q);
  r.read("scale", s);
  t.setLocalPosition(p);
  t.setLocalRotation(q);
  t.setLocalScale(s);
}

Object* Builder::build(const json& node, Transform* parent, Scene* scene) {
  return buildNode(node, parent, scene, nullptr);
}

Object* Builder::buildNode(const json& node, Transform* parent, Scene* scene, const json* overrides) {
  auto& reg = ComponentRegistry::instance();
  std::string savedObject = ctx_.object;
  if (!node.is_object()) throwLoad(ctx_, "", "an object entry must be a JSON object");
  // Building recurses per level: a bound keeps a deep file from overflowing the stack.
  if (depth_ >= kMaxObjectDepth)
    throwLoad(ctx_, "children", "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    // Lowers the depth on exceptions as well as on normal returns.
    ~Level() { --depth; }
  } level{depth_};

  // An instance of a template: build the template's tree, then apply the instance's overrides.
  if (node.contains("template") && !overrides) {
    // Reached only without overrides: the nested call that builds a template's root passes the
    // instance node as overrides and goes on to the plain path below.
    const json& t = node["template"];
    if (!t.is_string()) throwLoad(ctx_, "template", "expected a template path");
    std::shared_ptr<TemplateAsset> tpl;
    try {
      tpl = Engine::current().assets().loadTemplate(t.get<std::string>());
    } catch (const LoadError& e) {
      throwLoad(ctx_, "template", e.what());
    }
    // The instance's overrides are checked here, while ctx_ still names the instance's file;
    // inside the nested builder an error would blame the template.
    const struct {
      const char* key;
      bool (json::*ok)() const noexcept;
      const char* expected;
    } overridable[] = {{"name", &json::is_string, "expected text"},
                       {"tag", &json::is_string, "expected text"},
                       {"active", &json::is_boolean, "expected true or false"},
                       {"transform", &json::is_object, "expected an object"}};
    for (const auto& field : overridable)
      if (node.contains(field.key) && !(node[field.key].*field.ok)()) throwLoad(ctx_, field.key, field.expected);
    if (node.contains("layer") && layerValue(node["layer"]) < 0) {
      // Puts the instance's name into the context first, so the error that readLayer() raises next
      // points at the right object.
      ctx_.object = node.value("name", t.get<std::string>());
      readLayer(ctx_, node["layer"]);
    }
    if (tpl->root->j.contains("template"))
      throwLoad(ctx_, "template", tpl->file + ": a template's own root can't be an instance of another template");
    // A template that contains itself, directly or through others, would never end.
    std::vector<std::string> chain = chain_;
    // With scene S using A, A using B and B using A, the chain is S, A, B when A comes up again,
    // and the message reads "S -> A -> B -> A".
    chain.push_back(ctx_.file);
    if (std::find(chain.begin(), chain.end(), tpl->file) != chain.end()) {
      std::string path;
      for (auto& f : chain) path += f + " -> ";
      throwLoad(ctx_, "template", "templates contain themselves: " + path + tpl->file);
    }
    Builder inner(tpl->file);
    inner.chain_ = std::move(chain);
    // Carries the depth over, so the nesting limit covers the objects around the instance too.
    inner.depth_ = depth_;
    Object* o = nullptr;
    try {
      o = inner.buildNode(tpl->root->j, parent, scene, &node);
      // The template's references are resolved against its own ids, so an id may be used in both
      // files without clashing.
      inner.resolve();
    } catch (...) {
      // These objects aren't in the outer ctx_.built yet, so the nested builder has to free them
      // itself.
      inner.discard();
      throw;
    }
    // From here on, the outer discard() covers the template's objects as well.
    ctx_.built.insert(ctx_.built.end(), inner.ctx_.built.begin(), inner.ctx_.built.end());
    // The instance's id names the template's root object in this file.
    if (node.contains("id")) claimId(node["id"], o, nullptr);
    // Components and children the instance adds belong to this file: its ids and references.
    ctx_.object = savedObject.empty() ? o->name() : savedObject + "/" + o->name();
    buildComponents(node, *o);
    buildChildren(node, *o, scene);
    ctx_.object = savedObject;
    return o;
  }

  if (node.contains("name") && !node["name"].is_string()) throwLoad(ctx_, "name", "expected text");
  std::string name = node.value("name", std::string("Object"));
  if (overrides && overrides->contains("name") && (*overrides)["name"].is_string()) name = (*overrides)["name"];
  // Builds a path for messages, such as "Tank/Turret" for a child "Turret" of "Tank".
  ctx_.object = savedObject.empty() ? name : savedObject + "/" + name;
  ctx_.component.clear();

  // A transform of a registered kind ("rect": {...}) or the plain one.
  std::unique_ptr<Transform> (*make)(Object*) = nullptr;
  const json* kindNode = nullptr;
  const ComponentRegistry::TransformKind* kind = nullptr;
  std::string kindKey;
  // The transform is created together with its object, so its kind must be known first. The first
  // registered key found in the node decides.
  for (auto& [key, k] : reg.transformKinds()) {
    if (node.contains(key)) {
      make = k.make;
      kindNode = &node[key];
      kind = &k;
      kindKey = key;
      break;
    }
  }
  Object* o = Engine::current().objects().create(name, parent, make, scene, true);
  // Recorded straight away, so an error in any later step still leaves the object to discard().
  ctx_.built.push_back(o);
  if (node.contains("id")) claimId(node["id"], o, nullptr);
  if (node.contains("tag")) {
    if (!node["tag"].is_string()) throwLoad(ctx_, "tag", "expected text");
    o->setTag(node["tag"]);
  }
  // Here and below, the instance's value is applied after the template's own, so it wins.
  if (overrides && overrides->contains("tag")) o->setTag((*overrides)["tag"]);
  if (node.contains("layer")) o->setLayer(readLayer(ctx_, node["layer"]));
  if (overrides && overrides->contains("layer")) o->setLayer(readLayer(ctx_, (*overrides)["layer"]));
  bool active = true;
  if (node.contains("active")) {
    if (!node["active"].is_boolean()) throwLoad(ctx_, "active", "expected true or false");
    active = node["active"];
  }
  if (overrides && overrides->contains("active") && (*overrides)["active"].is_boolean()) active = (*overrides)["active"];
  // Set directly, without waking anything; activate() later works out the active state for the
  // whole tree.
  o->activeSelf_ = active;

  JsonValue holder;
  auto readNode = [&](const json& node, auto&& fn) {
    holder.j = node;
    FieldReader r(&holder, &ctx_);
    fn(r);
  };
  if (kind && kindNode) {
    if (!kindNode->is_object()) throwLoad(ctx_, kindKey, "expected an object");
    readNode(*kindNode, [&](FieldReader& r) {
      if (kind->read) kind->read(o->transform(), r);
    });
  }
  if (node.contains("transform")) {
    if (!node["transform"].is_object()) throwLoad(ctx_, "transform", "expected an object");
    readNode(node["transform"], [&](FieldReader& r) { readTransformNode(r, o->transform()); });
  }
  if (overrides && overrides->contains("transform") && (*overrides)["transform"].is_object())
    readNode((*overrides)["transform"], [&](FieldReader& r) { readTransformNode(r, o->transform()); });
  // Applies only when the template's root has the same transform kind, since an instance can't
  // change the kind of a transform already made.
  if (overrides && kind && overrides->contains(kindKey) && (*overrides)[kindKey].is_object())
    readNode((*overrides)[kindKey], [&](FieldReader& r) {
      if (kind->read) kind->read(o->transform(), r);
    });

  buildComponents(node, *o);
  buildChildren(node, *o, scene);
  // Back to the parent's path, so that siblings don't pile up in the messages.
  ctx_.object = savedObject;
  return o;
}

void Builder::buildComponents(const json& node, Object& o) {
  if (!node.contains("components")) return;
  auto& reg = ComponentRegistry::instance();
  const json& comps = node["components"];
  if (!comps.is_array()) throwLoad(ctx_, "components", "expected an array");
  for (const json& c : comps) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      throwLoad(ctx_, "type", "a component needs a \"type\" name");
    std::string type = c["type"];
    // Set before the lookup, so that an unknown type is reported with its name as the place.
    ctx_.component = type;
    const auto* entry = reg.find(type);
    if (!entry) throwLoad(ctx_, "", "unknown component type '" + clipQuote(type) + "'");
    if (!entry->create) throwLoad(ctx_, "", "component type '" + clipQuote(type) + "' can't be made from data");
    Component& comp = o.addComponent(entry->create());
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean()) throwLoad(ctx_, "enabled", "expected true or false");
      comp.setEnabled(c["enabled"]);
    }
    auto componentNode = std::make_shared<JsonValue>(c);
    FieldReader r(componentNode.get(), &ctx_);
    reg.read(*entry, comp, r);
    if (c.contains("id")) claimId(c["id"], nullptr, &comp);
  }
  ctx_.component.clear();
}

void Builder::buildChildren(const json& node, Object& o, Scene* scene) {
  if (!node.contains("children")) return;
  const json& kids = node["children"];
  if (!kids.is_array()) throwLoad(ctx_, "children", "expected an array");
  // Children get no overrides: an instance's overrides reach the template's root only.
  for (const json& k : kids) buildNode(k, &o.transform(), scene, nullptr);
}

void Builder::claimId(const json& id, Object* object, Component* component) {
  if (!id.is_number_integer()) throwLoad(ctx_, "id", "expected an integer");
  int n = id.get<int>();
  // One id names one thing in a file, or references could silently reach the wrong one.
  if (ctx_.ids.count(n) || ctx_.componentIds.count(n)) throwLoad(ctx_, "id", "id " + std::to_string(n) + " is used twice");
  if (object) ctx_.ids[n] = object;
  if (component) ctx_.componentIds[n] = component;
}

void Builder::resolve() {
  // Run after building, so a reference may point at something that comes later in the file.
  auto fixups = std::move(ctx_.fixups);
  ctx_.fixups.clear();
  for (auto& f : fixups) f();
}

void Builder::activate(const std::vector<Object*>& rootList) {
  // A copy: hooks may add roots to the scene whose list was passed in.
  const std::vector<Object*> roots = rootList;
  // Hooks and the waking of earlier roots may destroy later ones. The weak references turn null
  // then, and the last loop skips them.
  std::vector<WeakRef<Object>> refs(roots.begin(), roots.end());
  // Clears the mark on whole trees before any hook runs, so no hook sees a half-switched tree.
  for (Object* r : roots) r->walk([](Object& o) { o.building_ = false; });
  Engine& engine = Engine::current();
  // Handlers may build and wake trees of their own; their refusals are theirs.
  auto outer = std::exchange(engine.refusals_, {});
  engine.beforeAwake.invoke(roots);
  // Takes what this call's hooks added and puts the outer list back. With "x" set aside and "y"
  // added by a hook, only "y" is refused here and "x" is still there for the outer call.
  auto refused = std::exchange(engine.refusals_, std::move(outer));
  if (!refused.empty()) {
    std::string reason;
    for (auto& r : refused) reason += (reason.empty() ? "" : "; ") + r;
    throw LoadError(reason);
  }
  for (auto& ref : refs) {
    Object* r = ref.get();
    if (!r) continue;
    Transform* p = r->transform().parent();
    // A root placed under an inactive parent stays inactive; one without a parent depends on its
    // own flag alone.
    r->refreshActive(p ? p->object().activeInHierarchy() : true);
  }
}

void Builder::discard() {
  auto& store = Engine::current().objects();
  // Free the tops of what was built; their children go with them.
  std::vector<Object*> tops;
  // With A, its child B and a separate C built, only A and C are tops. Freeing B as well would
  // free it twice, since it goes with A.
  for (Object* o : ctx_.built) {
    bool isTop = true;
    for (Object* other : ctx_.built)
      if (other != o && o->transform().isChildOf(&other->transform())) {
        isTop = false;
        break;
      }
    if (isTop) tops.push_back(o);
  }
  // Runs after the search is complete, because the search reads the transforms of all built
  // objects.
  for (Object* o : tops) store.discardBuilt(*o);
  ctx_.built.clear();
}

}  // namespace engine

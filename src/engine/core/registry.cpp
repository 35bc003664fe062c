/*
 * Keeps the engine's name-to-type tables and calls component operations by name. Lookups by C++
 * type go through a second map to the registered name, then to the entry, so each entry is stored
 * once. A message to an object is split in two: collecting the components that have the operation,
 * then calling them, with version_ telling whether the collected pointers still hold. Operations
 * may be declared before their type is added; a placeholder entry holds them until then.
 */
#include "engine/core/registry.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/assets.hpp"
#include "engine/core/behaviours.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"

namespace engine {

ComponentRegistry& ComponentRegistry::instance() {
  // Never destroyed: an engine held in a static still names components while it is torn down.
  static auto* r = new ComponentRegistry;
  return *r;
}

namespace {
std::string demangled(const char* mangled) {
  int status = 0;
  char* dm = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // The string copies the text before the malloc'ed buffer is freed; when demangling fails the
  // mangled name is kept.
  std::string name = status == 0 && dm ? dm : mangled;
  std::free(dm);
  return name;
}

template <class Map, class Key>
auto* findIn(const Map& map, const Key& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}
}  // namespace

ComponentRegistry::Entry& ComponentRegistry::entry(std::type_index type) {
  auto it = byType_.find(type);
  if (it == byType_.end()) {
    // Operations before add(): a placeholder entry that add() later fills in.
    std::string name = demangled(type.name());
    Entry e;
    e.name = name;
    e.type = type;
    byType_[type] = name;
    return entries_[name] = std::move(e);
  }
  return entries_.at(it->second);
}

// Example: op() on ns::Foo before add() stores its operations under "ns::Foo"; adding it as "Bar"
// moves them to "Bar" and erases the old entry. When both names match there is nothing to move, as
// add() has already taken the operations over by name.
void ComponentRegistry::adoptPlaceholder(std::type_index type, const std::string& name, Entry& into) {
  const std::string* old = findIn(byType_, type);
  if (!old || *old == name) return;
  auto it = entries_.find(*old);
  // Only a placeholder (operations declared before add) is folded in; a real entry stays as an alias.
  if (it == entries_.end() || it->second.isInstance) return;
  // try_emplace lets an operation already in `into` win over the placeholder's.
  for (auto& [opName, op] : it->second.operations) into.operations.try_emplace(opName, std::move(op));
  entries_.erase(it);
}

const ComponentRegistry::Entry* ComponentRegistry::find(std::string_view name) const { return findIn(entries_, name); }

const ComponentRegistry::Entry* ComponentRegistry::find(std::type_index type) const {
  const std::string* name = findIn(byType_, type);
  return name ? find(*name) : nullptr;
}

// typeid gives the exact dynamic type, so an unregistered subclass of a registered type yields
// null here.
const ComponentRegistry::Entry* ComponentRegistry::entryOf(const Component& c) const {
  return find(std::type_index(typeid(c)));
}

std::string ComponentRegistry::nameOf(const Component& c) const {
  if (const Entry* e = entryOf(c)) return e->name;
  return demangled(typeid(c).name());
}

// Null for an unknown name and for an entry without a factory, such as a placeholder or a type
// that has no default constructor.
std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
  const Entry* e = find(name);
  return e && e->create ? e->create() : nullptr;
}

// The base chain is read first, so the derived reader runs last and has the final say on a shared
// field.
void ComponentRegistry::read(const Entry& e, Component& c, const FieldReader& r) const {
  if (!e.base.empty())
    if (const Entry* base = find(e.base)) read(*base, c, r);
  if (e.read) e.read(c, r);
}

const Operation* ComponentRegistry::findOperation(const Component& c, std::string_view op) const {
  for (const Entry* e = entryOf(c); e; e = e->base.empty() ? nullptr : find(e->base)) {
    auto it = e->operations.find(op);
    if (it != e->operations.end()) return &it->second;
  }
  // A type registered only through a base: any entry that c is an instance of.
  for (auto& [name, e] : entries_) {
    // Placeholders have no isInstance, and calling an empty std::function would throw. Entries are
    // tried in name order, not by closeness to c's type.
    if (!e.isInstance || !e.isInstance(c)) continue;
    auto it = e.operations.find(op);
    if (it != e.operations.end()) return &it->second;
  }
  return nullptr;
}

bool ComponentRegistry::invoke(Component& c, std::string_view op, const OpArg& arg) const {
  const Operation* o = findOperation(c, op);
  if (!o) return false;
  o->call(c, arg);
  return true;
}

int ComponentRegistry::sendMessage(Object& o, std::string_view op, const OpArg& arg) const {
  std::vector<Receiver> receivers;
  receiversOf(o, op, receivers);
  return deliver(receivers, op, arg);
}

void ComponentRegistry::receiversOf(const Object& o, std::string_view op, std::vector<Receiver>& out) const {
  out.clear();
  for (const auto& c : o.components())
    if (!c->destroyed())
      if (const Operation* oper = findOperation(*c, op)) out.push_back({c.get(), oper});
}

// The list must be current on entry: the version is sampled here, so only registrations made by
// the handlers themselves are noticed.
int ComponentRegistry::deliver(const std::vector<Receiver>& receivers, std::string_view op, const OpArg& arg) const {
  int n = 0;
  const uint64_t version = version_;
  for (const Receiver& r : receivers) {
    Component& c = *r.component;
    if (!c.enabled()) continue;
    // A handler that registered something may have moved the operations: look them up again.
    const Operation* oper = version == version_ ? r.operation : findOperation(c, op);
    if (!oper) continue;
    // Counted before the call, so a handler that throws still counts; the exception is logged and
    // the remaining receivers get their turn.
    ++n;
    try {
      oper->call(c, arg);
    } catch (const std::exception& e) {
      log::error("[" + nameOf(c) + "] Exception in " + std::string(op) + ": " + e.what());
    } catch (...) {
      log::error("[" + nameOf(c) + "] Unknown exception in " + std::string(op));
    }
  }
  return n;
}

void ComponentRegistry::addTransformKind(std::string key, TransformKind kind) {
  transformKinds_[std::move(key)] = std::move(kind);
}

const ComponentRegistry::AssetKind* ComponentRegistry::findAsset(std::string_view name) const {
  return findIn(assets_, name);
}
const ComponentRegistry::AssetKind* ComponentRegistry::findAsset(std::type_index type) const {
  const std::string* name = findIn(assetByType_, type);
  return name ? findAsset(*name) : nullptr;
}

void registerCoreTypes() {
  auto& r = ComponentRegistry::instance();
  // Camera's presence marks the whole set as registered.
  if (r.find("Camera")) return;
  registerBehaviourTypes();
  r.add<Camera>("Camera", [](Camera& c, const FieldReader& f) {
    f("fieldOfView", c.fieldOfView);
    f("orthographic", c.orthographic);
    f("orthographicSize", c.orthographicSize);
    f("nearClip", c.nearClip);
    f("farClip", c.farClip);
    f("depth", c.depth);
    f("clearFlags", c.clearFlags);
    f("backgroundColor", c.backgroundColor);
    if (f.has("cullingMask")) {
      // Built from zero, so a listed mask replaces the default: layers 0 and 5 give 1 | 32 = 33,
      // and an empty list gives 0.
      uint32_t mask = 0;
      for (const FieldReader& e : f.array("cullingMask")) {
        // An element that is neither string nor number becomes -1 and so fails the range check
        // below.
        const int layer = e.isString() ? layerFromName(e.asString()) : e.isNumber() ? e.asInt() : -1;
        if (layer < 0 || layer >= kLayerCount)
          f.fail("cullingMask", "expected layer names (\"Default\", \"UI\") or numbers 0..31");
        mask |= 1u << layer;
      }
      c.cullingMask = mask;
    }
  });
  r.addAsset<Material>("Material", [](Material& m, const FieldReader& f) {
    f("name", m.name);
    f("color", m.color);
    f("emission", m.emission);
    f("texture", m.texture);
    f("smoothness", m.smoothness);
  });
}

}  // namespace engine

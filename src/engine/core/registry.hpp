#pragma once
// Component registry: type name -> factory, field reader, copier and named operations.
// Data (scene files, control event lists, animation events) calls operations by name through it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/field_reader.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Asset;

// The optional argument of a named operation.
using OpArg = std::variant<std::monostate, int, float, std::string, bool>;
enum class OpArgKind { None, Int, Float, String, Bool };

struct Operation {
  OpArgKind kind = OpArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::string base;  // registered base type whose fields and operations are inherited
    std::function<std::unique_ptr<Component>()> create;
    std::function<void(Component&, const FieldReader&)> read;
    std::function<std::unique_ptr<Component>(const Component&)> copy;  // empty when not copyable
    std::function<bool(const Component&)> isInstance;
    std::map<std::string, Operation, std::less<>> operations;
  };

  static ComponentRegistry& instance();

  // Registers T under `name` (re-registering replaces). Base is a registered base type or void.
  template <class T, class Base = void>
  Entry& add(std::string name, std::function<void(T&, const FieldReader&)> read = {});

  template <class T> void op(std::string name, void (T::*method)());
  template <class T> void op(std::string name, void (T::*method)(int));
  template <class T> void op(std::string name, void (T::*method)(float));
  template <class T> void op(std::string name, void (T::*method)(const std::string&));
  template <class T> void op(std::string name, void (T::*method)(bool));

  const Entry* find(std::string_view name) const;
  const Entry* find(std::type_index type) const;
  const Entry* entryOf(const Component& c) const;  // most derived registered type of c
  std::string nameOf(const Component& c) const;    // registered name or demangled C++ name

  std::unique_ptr<Component> create(std::string_view name) const;
  void read(const Entry& entry, Component& c, const FieldReader& r) const;  // base readers first
  // Finds the operation on c's registered type or its bases; null when it has none.
  const Operation* findOperation(const Component& c, std::string_view op) const;
  // Calls op on c; false when c has no such operation. An argument of the wrong kind raises.
  bool invoke(Component& c, std::string_view op, const OpArg& arg = {}) const;
  // Calls op on every enabled component of the object that has it; returns how many had it.
  int sendMessage(Object& o, std::string_view op, const OpArg& arg = {}) const;
  // sendMessage in two halves, for a caller that sends the same message often: the components of the
  // object that have op (enabled or not), in order, and the calls. A list stands while neither
  // `version()` nor detail::sceneStructureVersion moves.
  struct Receiver {
    Component* component;
    const Operation* operation;
  };
  void receiversOf(const Object& o, std::string_view op, std::vector<Receiver>& out) const;
  // Calls each receiver enabled when its turn comes; returns how many were.
  int deliver(const std::vector<Receiver>& receivers, std::string_view op, const OpArg& arg = {}) const;
  // Moves with every registration of a type or an operation.
  uint64_t version() const { return version_; }

  // Transform kinds: an object entry with `key` (e.g. "rect") makes its transform with `make`.
  struct TransformKind {
    std::unique_ptr<Transform> (*make)(Object*) = nullptr;
    std::function<void(Transform&, const FieldReader&)> read;
    std::function<void(const Transform& from, Transform& to)> copy;  // the kind's own fields
    std::type_index type = typeid(void);
  };
  void addTransformKind(std::string key, TransformKind kind);
  const std::map<std::string, TransformKind, std::less<>>& transformKinds() const { return transformKinds_; }

  // Data assets: a file {"type": name, ...} becomes T read with `read`.
  struct AssetKind {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Asset>()> create;
    std::function<void(Asset&, const FieldReader&)> read;
  };
  template <class T> void addAsset(std::string name, std::function<void(T&, const FieldReader&)> read);
  const AssetKind* findAsset(std::string_view name) const;
  const AssetKind* findAsset(std::type_index type) const;

 private:
  Entry& entry(std::type_index type);
  void adoptPlaceholder(std::type_index type, const std::string& name, Entry& into);
  template <class T, class M, class A> void opImpl(std::string name, OpArgKind kind, M method);

  uint64_t version_ = 1;
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::type_index, std::string> byType_;
  std::map<std::string, TransformKind, std::less<>> transformKinds_;
  std::map<std::string, AssetKind, std::less<>> assets_;
  std::map<std::type_index, std::string> assetByType_;
};

template <class T, class Base>
ComponentRegistry::Entry& ComponentRegistry::add(std::string name, std::function<void(T&, const FieldReader&)> read) {
  static_assert(std::is_base_of_v<Component, T>);
  Entry e;
  e.name = name;
  e.type = typeid(T);
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>);
    auto it = byType_.find(typeid(Base));
    if (it != byType_.end()) e.base = it->second;
  }
  if constexpr (std::is_default_constructible_v<T>)
    e.create = [] {
      auto c = std::make_unique<T>();
      c->template noteEmptyHooks<T>();
      return c;
    };
  if (read) e.read = [read](Component& c, const FieldReader& r) { read(static_cast<T&>(c), r); };
  if constexpr (std::is_copy_constructible_v<T>)
    e.copy = [](const Component& c) -> std::unique_ptr<Component> {
      auto copy = std::make_unique<T>(static_cast<const T&>(c));
      copy->template noteEmptyHooks<T>();
      return copy;
    };
  e.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  // Keep operations registered earlier under the same name, or on a placeholder made for T by op().
  if (auto old = entries_.find(name); old != entries_.end()) e.operations = std::move(old->second.operations);
  adoptPlaceholder(typeid(T), name, e);
  byType_[typeid(T)] = name;
  ++version_;
  return entries_[name] = std::move(e);
}

template <class T, class M, class A>
void ComponentRegistry::opImpl(std::string name, OpArgKind kind, M method) {
  Operation op;
  op.kind = kind;
  op.call = [method, name](Component& c, const OpArg& arg) {
    T& self = static_cast<T&>(c);
    if constexpr (std::is_void_v<A>) {
      (self.*method)();
    } else {
      if (!std::holds_alternative<A>(arg)) {
        if constexpr (std::is_same_v<A, float>) {
          if (std::holds_alternative<int>(arg)) return (self.*method)(static_cast<float>(std::get<int>(arg)));
        }
        throw std::invalid_argument("[ComponentRegistry] Operation '" + name + "' has an argument of another kind");
      }
      (self.*method)(std::get<A>(arg));
    }
  };
  entry(typeid(T)).operations[std::move(name)] = std::move(op);
  ++version_;
}

template <class T> void ComponentRegistry::op(std::string name, void (T::*m)()) { opImpl<T, decltype(m), void>(std::move(name), OpArgKind::None, m); }
template <class T> void ComponentRegistry::op(std::string name, void (T::*m)(int)) { opImpl<T, decltype(m), int>(std::move(name), OpArgKind::Int, m); }
template <class T> void ComponentRegistry::op(std::string name, void (T::*m)(float)) { opImpl<T, decltype(m), float>(std::move(name), OpArgKind::Float, m); }
template <class T> void ComponentRegistry::op(std::string name, void (T::*m)(const std::string&)) { opImpl<T, decltype(m), std::string>(std::move(name), OpArgKind::String, m); }
template <class T> void ComponentRegistry::op(std::string name, void (T::*m)(bool)) { opImpl<T, decltype(m), bool>(std::move(name), OpArgKind::Bool, m); }

template <class T>
void ComponentRegistry::addAsset(std::string name, std::function<void(T&, const FieldReader&)> read) {
  AssetKind k;
  k.name = name;
  k.type = typeid(T);
  k.create = [] { return std::make_shared<T>(); };
  if (read) k.read = [read](Asset& a, const FieldReader& r) { read(static_cast<T&>(a), r); };
  assetByType_[typeid(T)] = name;
  assets_[name] = std::move(k);
}

// Registers the engine core's own components and assets (idempotent).
void registerCoreTypes();

}  // namespace engine

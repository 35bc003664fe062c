/*
 * Keeps tables of replacements keyed by contract type, with binding helpers that consult them
 * first. There are two separate routes: BindSubstituteInterfacesTo looks for a replacement type,
 * while BindFromSubstitute, FromSubstitute and BindFromSubstitutions look for an instance, so
 * registering one kind does nothing for helpers of the other. The tables are static and shared by
 * all containers, and entries stay until RemoveSubstitute or Clear. A change affects only bindings
 * made after it.
 */
#pragma once
// Replacements registered before the contexts install (tests swap a service or an asset this way).
// Empty by default, and then every helper binds exactly what it is given.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "di/container.hpp"

namespace runtime::installers {

// A binding made by a helper whose concrete type is known only at run time; the caller sets its scope.
class SubstituteBinding {
 public:
  // The closures hide T, so bindings of different concrete types can be returned as one type. Each
  // keeps its own copy of the builder, which works only as long as copies of a BindBuilder act on
  // the same binding.
  template <class T>
  explicit SubstituteBinding(di::BindBuilder<T> b)
      : _single([b]() mutable { b.asSingle(); }),
        _transient([b]() mutable { b.asTransient(); }),
        _eager([b]() mutable { b.nonLazy(); }) {}
  SubstituteBinding& asSingle() { return call(_single); }
  SubstituteBinding& asTransient() { return call(_transient); }
  SubstituteBinding& nonLazy() { return call(_eager); }

 private:
  // Returning the object itself allows chains such as asSingle().nonLazy().
  SubstituteBinding& call(const std::function<void()>& f) {
    f();
    return *this;
  }
  std::function<void()> _single, _transient, _eager;
};

class ResourceSubstitute {
 public:
  // Throws on a second registration, where ReplaceSubstitute overwrites. Types and instances are
  // checked apart, so one contract may have one of each.
  template <class TContract, class TConcrete>
  static void AddSubstitute() {
    if (types().count(typeid(TContract)))
      throw std::logic_error("[ResourceSubstitute] A replacement type for '" + di::typeName<TContract>() +
                             "' is registered already");
    ReplaceSubstitute<TContract, TConcrete>();
  }
  template <class TContract, class TInstance>
  static void AddSubstitute(std::shared_ptr<TInstance> instance) {
    if (data().count(typeid(TContract)))
      throw std::logic_error("[ResourceSubstitute] A replacement instance for '" + di::typeName<TContract>() +
                             "' is registered already");
    ReplaceSubstitute<TContract>(std::move(instance));
  }

  template <class TContract, class TConcrete>
  static void ReplaceSubstitute() {
    static_assert(std::is_base_of_v<TContract, TConcrete>, "the replacement must implement the contract");
    // Stores a recipe and not a binding, because the container is known only when a context
    // installs.
    types()[typeid(TContract)] = [](di::Container& c) {
      return SubstituteBinding(c.bindInterfacesAndSelfTo<TConcrete>());
    };
  }
  // An instance that is not a TContract is refused.
  template <class TContract, class TInstance>
  static void ReplaceSubstitute(std::shared_ptr<TInstance> instance) {
    if (!instance) throw std::invalid_argument("[ResourceSubstitute] No instance given for '" + di::typeName<TContract>() + "'");
    // An upcast is settled at compile time. Otherwise a polymorphic instance is tested at run
    // time, and a type that allows neither leaves the pointer null and is refused below.
    std::shared_ptr<TContract> asContract;
    if constexpr (std::is_convertible_v<TInstance*, TContract*>) asContract = instance;
    else if constexpr (std::is_polymorphic_v<TInstance>) asContract = std::dynamic_pointer_cast<TContract>(instance);
    if (!asContract)
      throw std::invalid_argument("[ResourceSubstitute] The replacement instance for '" + di::typeName<TContract>() +
                                  "' is not of that type");
    // The void pointer is made from the TContract pointer, not from the TInstance one. instanceFor
    // casts back to TContract, and with multiple inheritance the two addresses can differ.
    data()[typeid(TContract)] = std::static_pointer_cast<void>(asContract);
    if constexpr (std::is_polymorphic_v<TInstance>)
      runtimeBinders()[typeid(TContract)] = [instance](di::Container& c) { c.bindInstanceAsRuntimeType<TInstance>(instance); };
  }

  // True when an entry went from either map.
  template <class TContract>
  static bool RemoveSubstitute() {
    // Both erasures run as separate statements; written inside the final "||", the second would be
    // skipped whenever the first removed something.
    bool a = types().erase(typeid(TContract)) > 0;
    bool b = data().erase(typeid(TContract)) > 0;
    runtimeBinders().erase(typeid(TContract));
    return a || b;
  }
  static void Clear() {
    types().clear();
    data().clear();
    runtimeBinders().clear();
  }

  // The replacement type for TContract if one is registered, else TConcrete, to its interfaces and itself.
  template <class TContract, class TConcrete>
  static SubstituteBinding BindSubstituteInterfacesTo(di::Container& c) {
    auto it = types().find(typeid(TContract));
    if (it != types().end()) return it->second(c);
    return SubstituteBinding(c.bindInterfacesAndSelfTo<TConcrete>());
  }

  // Binds the contract alone, where BindSubstituteInterfacesTo also binds the other interfaces and
  // the concrete type.
  template <class TContract, class TConcrete>
  static SubstituteBinding BindFromSubstitute(di::Container& c) {
    if (auto replacement = instanceFor<TContract>()) {
      auto b = c.bind<TContract>();
      b.fromInstance(replacement);
      return SubstituteBinding(b);
    }
    return SubstituteBinding(c.bind<TContract, TConcrete>());
  }
  template <class TContract>
  static di::BindBuilder<TContract> BindFromSubstitute(di::Container& c, std::shared_ptr<TContract> instance) {
    auto b = c.bind<TContract>();
    FromSubstitute<TContract>(b, std::move(instance));
    return b;
  }
  // A registered replacement makes the given instance unused. The cast to TBound is not checked at
  // run time, so TBound has to be a type the instance really has; bindAsset uses the same type for
  // both.
  template <class TContract, class TBound>
  static void FromSubstitute(di::BindBuilder<TBound>& binding, std::shared_ptr<TContract> instance) {
    if (auto replacement = instanceFor<TContract>()) instance = replacement;
    binding.fromInstance(std::static_pointer_cast<TBound>(instance));
  }

  // Each object under its own run-time type, or the instance registered for that type.
  template <class TBase>
  static void BindFromSubstitutions(di::Container& c, const std::vector<std::shared_ptr<TBase>>& instances) {
    for (const auto& object : instances) {
      if (!object) continue;
      // For a polymorphic TBase the key is the object's exact class, so an entry registered under
      // one of its bases or interfaces is not found here.
      auto it = runtimeBinders().find(typeid(*object));
      if (it != runtimeBinders().end())
        it->second(c);
      else
        c.bindInstanceAsRuntimeType<TBase>(object);
    }
  }

  // Null means that nothing is registered, without ambiguity, because ReplaceSubstitute refuses
  // null instances.
  template <class TContract>
  static std::shared_ptr<TContract> instanceFor() {
    auto it = data().find(typeid(TContract));
    return it == data().end() ? nullptr : std::static_pointer_cast<TContract>(it->second);
  }

 private:
  using TypeBinder = std::function<SubstituteBinding(di::Container&)>;
  // A static inside a function is made on first use, so registering from another file's static
  // initialiser works too.
  static std::unordered_map<std::type_index, TypeBinder>& types() {
    static std::unordered_map<std::type_index, TypeBinder> m;
    return m;
  }
  static std::unordered_map<std::type_index, std::function<void(di::Container&)>>& runtimeBinders() {
    static std::unordered_map<std::type_index, std::function<void(di::Container&)>> m;
    return m;
  }
  static std::unordered_map<std::type_index, std::shared_ptr<void>>& data() {
    static std::unordered_map<std::type_index, std::shared_ptr<void>> m;
    return m;
  }
};

}  // namespace runtime::installers

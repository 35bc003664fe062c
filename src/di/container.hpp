/*
 * Translates between C++ types and the type-erased records that the container searches. A bind
 * call creates a Binding, registers a caster for each contract and returns a BindBuilder, whose
 * calls change how, when and for whom the object is made; nothing is built until a request or the
 * eager start. A request carries the type as a type_index, and the chosen binding's construct
 * function fills the constructor parameters through Param. Objects made by fromNew then get their
 * fields and their after-injection hook. The result comes back as a void pointer that already
 * holds the contract's address, so the templates only restore the type.
 */
#pragma once
// The dependency-injection container: bindings of contracts to ways of making them, scopes,
// identifiers, conditions, resolution with readable errors, and injection into existing objects.
//
//   c.bind<IFoo, Foo>().asSingle();
//   c.bindInterfacesAndSelfTo<Bar>().asSingle().nonLazy();
//   c.bindInstance(config).withId("Local");
//   c.bind<Dao>().asTransient().withArguments(std::string("gameState"));
#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "di/binding_id.hpp"
#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/type_name.hpp"

namespace engine {
class Object;
class Transform;
class TemplateAsset;
class Scene;
class Component;
}  // namespace engine

namespace di {

class Container;
class FieldInjector;

// Raised for a missing dependency, several bindings where one was expected, or a dependency cycle.
class ResolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Transient makes an object for each request; Single keeps the first one in its binding.
enum class Scope { Transient, Single };

namespace detail {

using Caster = std::shared_ptr<void> (*)(const std::shared_ptr<void>&);
// `p` must hold the address of a From. Going through From lets the compiler shift the address to
// the To base; a direct cast from void to To would keep the old address, which is wrong when the
// base doesn't lie at the start of the object. Ownership stays shared with `p`.
template <class From, class To>
std::shared_ptr<void> upcast(const std::shared_ptr<void>& p) {
  return std::shared_ptr<To>(std::static_pointer_cast<From>(p));
}

// Arguments given by the binding or the caller, matched to constructor parameters by type.
struct InjectContext {
  Container& container;
  std::type_index injectee;
  const std::string& injecteeName;
  const std::vector<std::any>* args = nullptr;
  // Marks arguments already handed out, so equal types are served in order: of two std::string
  // arguments, the first text parameter gets the first and the next one the second.
  std::vector<bool> used;

  // Compares exact types without conversions: an int doesn't fit a float parameter, nor a
  // shared_ptr to a derived class one to its base. The result points into the argument list, which
  // a transient binding uses again for its next instance, so callers must copy from it and not
  // change it.
  template <class T>
  const T* take() {
    if (!args) return nullptr;
    if (used.size() < args->size()) used.resize(args->size(), false);
    for (size_t i = 0; i < args->size(); ++i)
      if (!used[i] && (*args)[i].type() == typeid(T)) {
        used[i] = true;
        return std::any_cast<T>(&(*args)[i]);
      }
    return nullptr;
  }
};

template <class E> struct Param;  // how one entry of an Inject list is supplied

// Text literals become std::string so they match text parameters.
template <class A>
std::any toArg(A&& a) {
  // nullptr is left out because it converts to const char* as well, and a std::string can't be
  // built from a null pointer.
  if constexpr (std::is_convertible_v<A, const char*> && !std::is_same_v<std::decay_t<A>, std::nullptr_t>)
    return std::any(std::string(a));
  else
    return std::any(std::forward<A>(a));
}

struct PrefabSource {
  std::shared_ptr<const engine::TemplateAsset> asset;
  std::string path;
  engine::Transform* parent = nullptr;
  bool active = true;
  std::function<void(engine::Object&)> onInstantiated;
};

// Engine-side helpers (defined with the engine integration).
engine::Object* newObjectForBinding(Container& c, const std::string& name);
void finishNewObject(engine::Object& o);
engine::Object* instantiateForBinding(Container& c, const PrefabSource& desc);
[[noreturn]] void missingComponent(engine::Object* o, const PrefabSource& desc, const std::string& component);
template <class T> T* findComponent(engine::Object& o);

}  // namespace detail

// One binding: its contracts, how it is made, its scope and conditions.
class Binding {
 public:
  // Each caster expects a pointer to `concrete`, which is what `construct` has to give.
  std::vector<std::pair<std::type_index, detail::Caster>> contracts;
  std::type_index concrete = typeid(void);
  std::string concreteName;
  BindingId id;
  Scope scope = Scope::Transient;
  // Tells a scope chosen by the caller from the default, so providers that prefer Single don't
  // override an explicit asTransient.
  bool scopeSet = false;
  bool eager = false;
  bool shareByType = false;  // single instances made from the type are shared across its bindings
  // Empty means the binding suits every injectee.
  std::vector<std::type_index> whenInto;
  std::vector<std::any> args;
  bool hasExecutionOrder = false;
  int executionOrder = 0;
  size_t index = 0;  // binding order within its container
  std::function<std::shared_ptr<void>(detail::InjectContext&)> construct;
  // Null when the type has nothing to inject or when the object doesn't come from fromNew.
  void (*injectInto)(void*, Container&) = nullptr;
  detail::Caster toDisposable = nullptr;  // set when the container makes an IDisposable itself
  std::shared_ptr<void> instance;
  // Parallel to `contracts`, slot by slot; null means not cast yet. Removing a contract shifts the
  // slots, which is why unbind clears the list.
  std::vector<std::shared_ptr<void>> castInstances;  // the single instance cast to each contract
  bool building = false;    // its constructor or factory is running
  int injectingFields = 0;  // its fields are being injected (nested for transients)
  Container* owner = nullptr;

  detail::Caster casterFor(std::type_index contract) const {
    for (auto& [type, cast] : contracts)
      if (type == contract) return cast;
    return nullptr;
  }
};

template <class T> class BindBuilder;

// Factories with 0 to 3 parameters: di::Factory<P1, P2, T> makes T from (P1, P2) plus injection.
template <class T, class... P>
class IFactoryOf {
 public:
  virtual ~IFactoryOf() = default;
  virtual std::shared_ptr<T> create(typename detail::Param<P>::type... params) = 0;
};
template <class T, class... P> class FactoryOf;

namespace detail {
// Splits a type list into parameters and product, the product being the last type. For
// Factory<int, Foo>, int moves into the tuple, Foo is left as Last, and the result is
// FactoryOf<Foo, int>.
template <class Done, class... Rest> struct SplitLast;
template <class... P, class Last>
struct SplitLast<std::tuple<P...>, Last> {
  using factory = FactoryOf<Last, P...>;
  using iface = IFactoryOf<Last, P...>;
};
template <class... P, class Head, class Next, class... Rest>
struct SplitLast<std::tuple<P...>, Head, Next, Rest...> : SplitLast<std::tuple<P..., Head>, Next, Rest...> {};
}  // namespace detail

template <class... Ts> using Factory = typename detail::SplitLast<std::tuple<>, Ts...>::factory;
template <class... Ts> using IFactory = typename detail::SplitLast<std::tuple<>, Ts...>::iface;

// Containers form a chain through their parents, and lookups go only upwards: a child sees its
// parent's bindings, but not the other way round.
class Container {
 public:
  // The parent is held by a bare pointer and must outlive this container.
  explicit Container(Container* parent = nullptr);
  ~Container();
  // A copy would share Binding pointers whose owner is the first container.
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  Container* parent() const { return parent_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // ---- bindings ----
  template <class TContract, class TConcrete = TContract> BindBuilder<TConcrete> bind();
  // Every interface T declares in `Interfaces`, plus the lifecycle contracts it derives from.
  template <class T> BindBuilder<T> bindInterfacesTo();
  template <class T> BindBuilder<T> bindInterfacesAndSelfTo();
  // An existing object, single, under its own type (add contracts with bind<I>().fromInstance).
  template <class T> BindBuilder<T> bindInstance(std::shared_ptr<T> instance);
  template <class T> BindBuilder<T> bindInstance(T& instance);  // not owned
  // Under the object's run-time type (a polymorphic object known by a base).
  template <class TBase> void bindInstanceAsRuntimeType(std::shared_ptr<TBase> instance, const BindingId& id = {});
  // Drops this container's bindings of the contract, then binds it anew.
  template <class TContract, class TConcrete = TContract> BindBuilder<TConcrete> rebind();
  // Binds di::Factory<P..., T> (and its IFactory) single.
  template <class... Ts> BindBuilder<Factory<Ts...>> bindFactory();
  // Execution order of initialisables, tickables and disposables of a concrete type (default 0).
  template <class T> void bindExecutionOrder(int order) { executionOrders_[typeid(T)] = order; }

  template <class T> bool hasBinding(const BindingId& id = {}) const { return hasBindingErased(typeid(T), id, true); }
  template <class T> bool hasOwnBinding(const BindingId& id = {}) const { return hasBindingErased(typeid(T), id, false); }
  void unbind(std::type_index contract);

  // ---- resolution ----
  template <class T> std::shared_ptr<T> resolve(const BindingId& id = {});
  // Gives null when nothing is bound, but still raises when several bindings match.
  template <class T> std::shared_ptr<T> tryResolve(const BindingId& id = {});
  // Own bindings first, then the parent's.
  template <class T> std::vector<std::shared_ptr<T>> resolveAll(const BindingId& id = {});

  // Makes T (not bound) with injection; arguments are matched to its constructor by type.
  template <class T, class... A> std::shared_ptr<T> instantiate(A&&... args);
  // Field injection and the after-injection hook on an existing object.
  template <class T> void inject(T& object);
  void injectInjectable(IInjectable& object, std::type_index type);
  // Engine objects: injects every injectable component of the tree.
  void injectGameObject(engine::Object& root);
  // Instantiates a template with injection into its components before they wake.
  engine::Object* instantiatePrefab(std::string_view templatePath, engine::Transform* parent = nullptr);
  engine::Object* instantiatePrefab(const engine::TemplateAsset& tpl, engine::Transform* parent = nullptr);

  // Where objects made for bindings live: a scene (null: the active one) or across scenes.
  void setObjectScene(engine::Scene* scene) { scene_ = scene; }
  engine::Scene* objectScene() const { return scene_; }
  void setKeepObjectsAcrossScenes(bool on) { keepObjects_ = on; }
  bool keepObjectsAcrossScenes() const { return keepObjects_; }

  // ---- for contexts ----
  struct Resolved {
    std::shared_ptr<void> instance;  // cast to the contract
    // Points into the container's own list; pass it to executionOrderOf to sort the instances.
    const Binding* binding;
  };
  void createEagerInstances();
  std::vector<Resolved> resolveOwnLifecycle(std::type_index contract);
  int executionOrderOf(const Binding& b) const;
  std::vector<std::shared_ptr<IDisposable>> takeDisposables();
  const std::vector<std::unique_ptr<Binding>>& bindings() const { return bindings_; }

  // ---- erased resolution (also used by injection helpers) ----
  struct Request {
    std::type_index contract;
    // This and the identifier are references, so a Request is good only for the call it is built
    // for.
    const std::string& contractName;
    const BindingId& id;
    // typeid(void) for a direct resolve, so bindings limited with whenInjectedInto don't answer
    // it.
    std::type_index injectee;
  };
  std::shared_ptr<void> resolveErased(const Request& r, bool optional);
  void resolveAllErased(const Request& r, std::vector<std::shared_ptr<void>>& out);

  template <class T>
  std::shared_ptr<T> resolveFor(const BindingId& id, std::type_index injectee, bool optional) {
    // The pointer was already cast to T by the binding's caster, so this only restores the type
    // and leaves the address alone.
    return std::static_pointer_cast<T>(resolveErased(Request{typeid(T), typeName<T>(), id, injectee}, optional));
  }
  template <class T>
  std::vector<std::shared_ptr<T>> resolveAllFor(const BindingId& id, std::type_index injectee) {
    std::vector<std::shared_ptr<void>> raw;
    resolveAllErased(Request{typeid(T), typeName<T>(), id, injectee}, raw);
    std::vector<std::shared_ptr<T>> out;
    out.reserve(raw.size());
    for (auto& p : raw) out.push_back(std::static_pointer_cast<T>(p));
    return out;
  }

  Binding& newBinding(std::type_index concrete, const std::string& concreteName);
  void addContract(Binding& b, std::type_index contract, detail::Caster cast);

 private:
  bool hasBindingErased(std::type_index contract, const BindingId& id, bool parents) const;
  void matches(const Request& r, std::vector<Binding*>& out) const;
  std::shared_ptr<void> concreteInstance(Binding& b);
  std::shared_ptr<void> instanceFor(Binding& b, std::type_index contract);

  Container* parent_;
  std::string name_;
  // Owns the bindings; byContract_ only points at them. An unbound one stays here.
  std::vector<std::unique_ptr<Binding>> bindings_;
  std::unordered_map<std::type_index, std::vector<Binding*>> byContract_;
  // Singles by concrete type, filled only by bindings with shareByType; a parent's singles are not
  // consulted.
  std::unordered_map<std::type_index, std::shared_ptr<void>> sharedSingles_;
  std::unordered_map<std::type_index, int> executionOrders_;
  std::vector<std::shared_ptr<IDisposable>> disposables_;
  engine::Scene* scene_ = nullptr;
  bool keepObjects_ = false;
};

// Injects fields by their type: in(_service); in(_camera, "GameCamera"); in(_all); in(_container).
class FieldInjector {
 public:
  FieldInjector(Container& c, std::type_index injectee) : c_(c), injectee_(injectee) {}

  template <class T> void operator()(std::shared_ptr<T>& field, const BindingId& id = {}) {
    // A required field: a missing binding raises.
    field = c_.resolveFor<T>(id, injectee_, false);
  }
  template <class T> void operator()(std::vector<std::shared_ptr<T>>& field, const BindingId& id = {}) {
    // Unlike a single field, no match is not an error and gives an empty list.
    field = c_.resolveAllFor<T>(id, injectee_);
  }
  template <class T>
    requires(!std::is_same_v<T, Container>)
  void operator()(T*& field, const BindingId& id = {}) {
    // The bare pointer doesn't keep the object alive. It suits an object held elsewhere, such as a
    // single kept by its binding; a fresh transient would be gone after this line.
    field = c_.resolveFor<T>(id, injectee_, false).get();
  }
  // Gives the injecting container itself without looking for a binding. The constraint on the
  // overload above keeps it from competing for this type.
  void operator()(Container*& field) { field = &c_; }
  template <class T> void optional(std::shared_ptr<T>& field, const BindingId& id = {}) {
    // A missing binding sets the field to null, replacing any default it had.
    field = c_.resolveFor<T>(id, injectee_, true);
  }
  template <class T> void optional(T*& field, const BindingId& id = {}) {
    field = c_.resolveFor<T>(id, injectee_, true).get();
  }
  Container& container() const { return c_; }

 private:
  Container& c_;
  std::type_index injectee_;
};

// ---- parameters of Inject lists ----
namespace detail {

[[noreturn]] void missingArgument(const std::string& type, const std::string& injectee);

template <class E>
struct Param {
  using type = std::shared_ptr<E>;
  static type get(InjectContext& ctx) {
    // An explicit argument wins over a binding. It has to be a shared_ptr<E> itself, since take
    // compares exact types.
    if (auto* a = ctx.take<type>()) return *a;
    return ctx.container.resolveFor<E>({}, ctx.injectee, false);
  }
};
template <class E>
struct ValueParam {
  using type = E;
  static type get(InjectContext& ctx) {
    if (auto* a = ctx.take<E>()) return *a;
    // A bound value is copied into the parameter. The lookup is optional so that, when there is
    // none, missingArgument can raise an error that names the class being built.
    if (auto p = ctx.container.resolveFor<E>({}, ctx.injectee, true)) return *p;
    missingArgument(typeName<E>(), ctx.injecteeName);
  }
};
// These types reach the constructor by value, not as shared pointers.
template <ValueLike E> struct Param<E> : ValueParam<E> {};
template <class E> struct Param<Value<E>> : ValueParam<E> {};
template <class E>
struct Param<All<E>> {
  using type = std::vector<std::shared_ptr<E>>;
  // Explicit arguments are not considered here, and no match gives an empty list.
  static type get(InjectContext& ctx) { return ctx.container.resolveAllFor<E>({}, ctx.injectee); }
};
template <class E>
struct Param<Opt<E>> {
  using type = std::shared_ptr<E>;
  static type get(InjectContext& ctx) {
    if (auto* a = ctx.take<type>()) return *a;
    // The constructor must be ready for null here.
    return ctx.container.resolveFor<E>({}, ctx.injectee, true);
  }
};
template <class E, FixedString N>
struct Param<Id<E, N>> {
  using type = std::shared_ptr<E>;
  static type get(InjectContext& ctx) {
    // Built once for each pair of type and text. Only bindings with this identifier count;
    // explicit arguments are not considered.
    static const BindingId id(N.c_str());
    return ctx.container.resolveFor<E>(id, ctx.injectee, false);
  }
};
template <>
struct Param<Container> {
  using type = Container&;
  // For a bound class this is the container that holds its binding, which can be a parent of the
  // one that was asked.
  static Container& get(InjectContext& ctx) { return ctx.container; }
};

template <class T>
concept Newable = !std::is_abstract_v<T> && (HasInject<T> || std::is_default_constructible_v<T>);

template <class T, class... Es>
std::shared_ptr<T> constructWith(InjectContext& ctx, Inject<Es...>*) {
  // Braced initialisation resolves the parameters left to right.
  std::tuple<typename Param<Es>::type...> params{Param<Es>::get(ctx)...};
  // Unpacking the moved tuple lets the constructor take over pointers and values without copying,
  // while a Container& remains a reference.
  return std::apply([](auto&&... a) { return std::make_shared<T>(std::forward<decltype(a)>(a)...); },
                    std::move(params));
}

template <class T>
std::shared_ptr<T> constructNew(InjectContext& ctx) {
  // The null pointer is never read; its type alone carries the list of parameters to
  // constructWith.
  if constexpr (HasInject<T>)
    return constructWith<T>(ctx, static_cast<typename T::Inject*>(nullptr));
  else
    return std::make_shared<T>();
}

// Fits the plain function pointer `injectInto`: T is fixed at compile time, and `object` must
// really point at a T.
template <class T>
void injectTyped(void* object, Container& c) {
  c.inject(*static_cast<T*>(object));
}

template <class T, class I>
void addIfDerived(Container& c, Binding& b) {
  // Skips a contract that the class has already declared in its Interfaces.
  if constexpr (std::is_base_of_v<I, T>)
    if (!b.casterFor(typeid(I))) c.addContract(b, typeid(I), &upcast<T, I>);
}

template <class T, class... I>
void addInterfaces(Container& c, Binding& b, Interfaces<I...>*) {
  static_assert((std::is_base_of_v<I, T> && ...), "a declared interface is not a base of the class");
  (c.addContract(b, typeid(I), &upcast<T, I>), ...);
}

}  // namespace detail

template <class T, class... P>
class FactoryOf : public IFactoryOf<T, P...> {
 public:
  using Inject = di::Inject<Container>;
  // Kept by reference, so a factory must not be used after its container is gone.
  explicit FactoryOf(Container& c) : c_(c) {}
  std::shared_ptr<T> create(typename detail::Param<P>::type... params) override {
    // The parameters become explicit arguments, matched by type and in order; whatever else the
    // constructor needs is resolved from the factory's container.
    return c_.instantiate<T>(params...);
  }

 private:
  Container& c_;
};

// Fluent set-up of one binding.
template <class T>
class BindBuilder {
 public:
  BindBuilder(Container& c, Binding& b) : c_(&c), b_(&b) {}

  BindBuilder& asSingle() { return scope(Scope::Single); }
  // Same effect as asSingle: whether bindings share an instance depends on shareByType, not on
  // which of the two was called.
  BindBuilder& asCached() { return scope(Scope::Single); }
  BindBuilder& asTransient() { return scope(Scope::Transient); }
  // Made when the context starts, even if nothing asks for it.
  BindBuilder& nonLazy() {
    b_->eager = true;
    // An eager transient would be made and dropped at once, so a scope not yet chosen becomes
    // Single.
    if (!b_->scopeSet) scope(Scope::Single);
    return *this;
  }
  BindBuilder& withId(BindingId id) {
    b_->id = std::move(id);
    return *this;
  }
  template <class... A> BindBuilder& withArguments(A&&... args) {
    (b_->args.push_back(detail::toArg(std::forward<A>(args))), ...);
    // An instance made with its own arguments must not be swapped for another binding's single of
    // the same type.
    b_->shareByType = false;
    return *this;
  }
  // Only for injection into these types.
  template <class... U> BindBuilder& whenInjectedInto() {
    (b_->whenInto.push_back(typeid(U)), ...);
    return *this;
  }
  BindBuilder& withExecutionOrder(int order) {
    // The flag is needed because 0 is a valid order: it lets 0 here override an order set for the
    // whole type.
    b_->hasExecutionOrder = true;
    b_->executionOrder = order;
    return *this;
  }

  BindBuilder& fromInstance(std::shared_ptr<T> instance) {
    // Raised while binding, close to the cause, and not at the first resolve.
    if (!instance) throw ResolveError("[Container] Null instance bound for '" + typeName<T>() + "'");
    std::shared_ptr<void> p = std::move(instance);
    b_->construct = [p](detail::InjectContext&) { return p; };
    // The object was made outside, so the container neither injects its fields nor records it for
    // disposal.
    afterProvider(false);
    if (!b_->scopeSet) scope(Scope::Single);
    return *this;
  }
  // The empty deleter leaves ownership with the caller, who must keep the object alive as long as
  // it can be resolved.
  BindBuilder& fromInstance(T& instance) { return fromInstance(std::shared_ptr<T>(&instance, [](T*) {})); }

  // f(Container&) returns std::shared_ptr<U> or U* (not owned), U being T or derived from it.
  template <class F> BindBuilder& fromMethod(F f) {
    b_->construct = [f = std::move(f)](detail::InjectContext& ctx) -> std::shared_ptr<void> {
      auto made = f(ctx.container);
      // Both branches convert to T before the type is erased, because the casters start from T and
      // a derived U may place its T base at another address. A null result, bare or shared, is
      // turned into an error by concreteInstance.
      if constexpr (std::is_pointer_v<decltype(made)>)
        return std::shared_ptr<T>(static_cast<T*>(made), [](T*) {});
      else
        return std::shared_ptr<T>(std::move(made));
    };
    // The scope is left alone: unless asSingle is called, `f` runs for each request.
    afterProvider(false);
    return *this;
  }

  BindBuilder& fromNew() {
    // A type that can't be made directly, such as an interface, gets no provider. bind<IFoo>()
    // therefore compiles and can be followed by fromMethod or fromInstance; resolved without one,
    // it raises.
    if constexpr (detail::Newable<T>) {
      b_->construct = [](detail::InjectContext& ctx) -> std::shared_ptr<void> { return detail::constructNew<T>(ctx); };
      afterProvider(true);
      // Has to follow afterProvider, which clears the flag. Arguments given earlier rule out
      // sharing as well.
      b_->shareByType = b_->args.empty();
    }
    return *this;
  }

  // A new engine object named after the type, carrying a new T, injected before it wakes.
  BindBuilder& fromNewComponentOnNewObject(std::string objectName = {});
  // A new instance of a template; the binding gives its T component.
  BindBuilder& fromComponentInNewPrefab(std::string templatePath);
  BindBuilder& fromComponentInNewPrefab(std::shared_ptr<const engine::TemplateAsset> tpl);
  BindBuilder& underTransform(engine::Transform* parent) {
    prefabSource().parent = parent;
    return *this;
  }
  // Whether the new instance is left active (default) or inactive.
  BindBuilder& active(bool on) {
    prefabSource().active = on;
    return *this;
  }
  // Called with the new object before it is set active or inactive.
  BindBuilder& onInstantiated(std::function<void(engine::Object&)> f) {
    prefabSource().onInstantiated = std::move(f);
    return *this;
  }

  Binding& binding() const { return *b_; }

 private:
  BindBuilder& scope(Scope s) {
    b_->scope = s;
    b_->scopeSet = true;
    return *this;
  }
  void afterProvider(bool containerMade) {
    // bind has already called fromNew, so a later provider must clear its settings, or objects
    // from fromMethod would be injected and recorded for disposal as if the container had
    // constructed them.
    b_->shareByType = false;
    b_->injectInto = nullptr;
    b_->toDisposable = nullptr;
    if (containerMade) {
      // Set only when T has fields or a hook, so other types skip the injection step.
      if constexpr (HasFieldInjection<T> || HasInjectedHook<T>) b_->injectInto = &detail::injectTyped<T>;
      if constexpr (std::is_base_of_v<IDisposable, T>) b_->toDisposable = &detail::upcast<T, IDisposable>;
    }
  }
  detail::PrefabSource& prefabSource() {
    // The description exists only after fromComponentInNewPrefab, so underTransform, active and
    // onInstantiated must come after it in the chain of calls.
    if (!source_) throw ResolveError("[Container] '" + typeName<T>() + "' is not bound from a template");
    return *source_;
  }

  Container* c_;
  Binding* b_;
  std::shared_ptr<detail::PrefabSource> source_;
};

// ---- Container templates ----

template <class TContract, class TConcrete>
BindBuilder<TConcrete> Container::bind() {
  static_assert(std::is_base_of_v<TContract, TConcrete> || std::is_same_v<TContract, TConcrete>,
                "the concrete type must derive from the contract");
  Binding& b = newBinding(typeid(TConcrete), typeName<TConcrete>());
  addContract(b, typeid(TContract), &detail::upcast<TConcrete, TContract>);
  BindBuilder<TConcrete> builder(*this, b);
  // A default that a later from call replaces. The scope stays Transient until the builder sets
  // it.
  builder.fromNew();
  return builder;
}

template <class T>
BindBuilder<T> Container::bindInterfacesTo() {
  Binding& b = newBinding(typeid(T), typeName<T>());
  if constexpr (HasInterfaces<T>) detail::addInterfaces<T>(*this, b, static_cast<typename T::Interfaces*>(nullptr));
  // Lifecycle bases are added without being declared, so that resolveOwnLifecycle finds the
  // binding under them.
  detail::addIfDerived<T, IInitializable>(*this, b);
  detail::addIfDerived<T, ITickable>(*this, b);
  detail::addIfDerived<T, ILateTickable>(*this, b);
  detail::addIfDerived<T, IDisposable>(*this, b);
  BindBuilder<T> builder(*this, b);
  builder.fromNew();
  return builder;
}

template <class T>
BindBuilder<T> Container::bindInterfacesAndSelfTo() {
  auto builder = bindInterfacesTo<T>();
  // Added to the same binding, so with asSingle the interfaces and T itself all give one object.
  addContract(builder.binding(), typeid(T), &detail::upcast<T, T>);
  return builder;
}

template <class T>
BindBuilder<T> Container::bindInstance(std::shared_ptr<T> instance) {
  Binding& b = newBinding(typeid(T), typeName<T>());
  addContract(b, typeid(T), &detail::upcast<T, T>);
  BindBuilder<T> builder(*this, b);
  builder.fromInstance(std::move(instance));
  return builder;
}

template <class T>
BindBuilder<T> Container::bindInstance(T& instance) {
  return bindInstance(std::shared_ptr<T>(&instance, [](T*) {}));
}

template <class TBase>
void Container::bindInstanceAsRuntimeType(std::shared_ptr<TBase> instance, const BindingId& id) {
  static_assert(std::is_polymorphic_v<TBase>);
  if (!instance) throw ResolveError("[Container] Null instance bound for '" + typeName<TBase>() + "'");
  std::type_index runtime = typeid(*instance);
  // Points at the most derived object, which is what a cast to the run-time type expects.
  std::shared_ptr<void> whole(instance, dynamic_cast<void*>(instance.get()));
  Binding& b = newBinding(runtime, typeName(runtime));
  // `whole` already has the address of the run-time type, so nothing is cast. TBase is not bound
  // by this call unless it is that type.
  addContract(b, runtime, [](const std::shared_ptr<void>& p) { return p; });
  b.id = id;
  b.scope = Scope::Single;
  b.scopeSet = true;
  // `whole` shares ownership with the given pointer, so the binding keeps the object alive.
  b.construct = [whole](detail::InjectContext&) { return whole; };
}

template <class TContract, class TConcrete>
BindBuilder<TConcrete> Container::rebind() {
  // Removes the contract from this container under all identifiers. A parent's binding stays, but
  // the new one is nearer and is found first.
  unbind(typeid(TContract));
  return bind<TContract, TConcrete>();
}

template <class... Ts>
BindBuilder<Factory<Ts...>> Container::bindFactory() {
  using F = Factory<Ts...>;
  using I = IFactory<Ts...>;
  auto builder = bind<F>();
  // One binding with two contracts: the factory and its interface resolve to the same object.
  addContract(builder.binding(), typeid(I), &detail::upcast<F, I>);
  builder.asSingle();
  return builder;
}

template <class T>
std::shared_ptr<T> Container::resolve(const BindingId& id) {
  return std::static_pointer_cast<T>(resolveErased(Request{typeid(T), typeName<T>(), id, typeid(void)}, false));
}

template <class T>
std::shared_ptr<T> Container::tryResolve(const BindingId& id) {
  return std::static_pointer_cast<T>(resolveErased(Request{typeid(T), typeName<T>(), id, typeid(void)}, true));
}

template <class T>
std::vector<std::shared_ptr<T>> Container::resolveAll(const BindingId& id) {
  return resolveAllFor<T>(id, typeid(void));
}

template <class T, class... A>
std::shared_ptr<T> Container::instantiate(A&&... args) {
  static_assert(detail::Newable<T>, "the type needs an Inject list or a default constructor");
  std::vector<std::any> list;
  (list.push_back(detail::toArg(std::forward<A>(args))), ...);
  detail::InjectContext ctx{*this, typeid(T), typeName<T>(), &list, {}};
  auto made = detail::constructNew<T>(ctx);
  // Fields are injected after construction, as for bound objects, but the result is neither cached
  // nor recorded for disposal: it belongs to the caller.
  inject(*made);
  return made;
}

template <class T>
void Container::inject(T& object) {
  FieldInjector in(*this, typeid(T));
  // Both checks look at the static type T and are settled at compile time. Fields go first because
  // the hook may rely on them.
  if constexpr (HasFieldInjection<T>) object.injectFields(in);
  if constexpr (HasInjectedHook<T>) object.onInjected();
}

}  // namespace di

// ---- bindings that make engine objects ----
#include "engine/core/object.hpp"

namespace di {

template <class T>
T* detail::findComponent(engine::Object& o) {
  // A component on the object itself wins over one on its children; null when neither has it.
  if (auto* c = o.getComponent<T>()) return c;
  return o.getComponentInChildren<T>(true);
}

template <class T>
BindBuilder<T>& BindBuilder<T>::fromNewComponentOnNewObject(std::string objectName) {
  static_assert(std::is_base_of_v<engine::Component, T>, "fromNewComponentOnNewObject needs a component type");
  if (objectName.empty()) objectName = typeName<T>();
  b_->construct = [objectName](detail::InjectContext& ctx) -> std::shared_ptr<void> {
    engine::Object* o = detail::newObjectForBinding(ctx.container, objectName);
    T& component = o->addComponent<T>();
    // Must stay between adding the component and finishing the object, so that the component has
    // its dependencies when it wakes.
    ctx.container.inject(component);
    detail::finishNewObject(*o);
    // The engine object owns the component, so the empty deleter keeps this pointer from
    // destroying it.
    return std::shared_ptr<T>(&component, [](T*) {});
  };
  // Injection already took place inside construct, and `false` prevents a second one. Since a
  // single is cached only after construct returns, a field that leads back to this binding is
  // reported as a cycle.
  afterProvider(false);
  if (!b_->scopeSet) scope(Scope::Single);
  return *this;
}

template <class T>
BindBuilder<T>& BindBuilder<T>::fromComponentInNewPrefab(std::string templatePath) {
  source_ = std::make_shared<detail::PrefabSource>();
  source_->path = std::move(templatePath);
  // The lambda and the builder share one description, so a parent or callback set later in the
  // chain of calls is still seen when the object is made.
  auto desc = source_;
  b_->construct = [desc](detail::InjectContext& ctx) -> std::shared_ptr<void> {
    engine::Object* o = detail::instantiateForBinding(ctx.container, *desc);
    T* component = detail::findComponent<T>(*o);
    // Doesn't return, so the pointer below is never null.
    if (!component) detail::missingComponent(o, *desc, typeName<T>());
    return std::shared_ptr<T>(component, [](T*) {});
  };
  afterProvider(false);
  if (!b_->scopeSet) scope(Scope::Single);
  return *this;
}

template <class T>
BindBuilder<T>& BindBuilder<T>::fromComponentInNewPrefab(std::shared_ptr<const engine::TemplateAsset> tpl) {
  // The text overload sets up the provider and the scope. The asset can be added afterwards
  // because the lambda reads the shared description only when it runs.
  fromComponentInNewPrefab(std::string());
  source_->asset = std::move(tpl);
  return *this;
}

}  // namespace di

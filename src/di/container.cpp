/*
 * Finds the binding for a request and gives its instance. The search goes from the asked container
 * up through its parents and stops at the nearest level with a match; instanceFor then gets the
 * object from concreteInstance and casts it to the contract. One build chain, shared by all
 * containers, records what is under construction, which serves both the error texts and the
 * detection of cycles. A single is cached between its construction and its field injection.
 */
#include "di/container.hpp"

#include <algorithm>

namespace di {

namespace {

// What is being built right now, outermost first, for error messages and cycles (main thread only).
// `settled`: a single instance already cached, getting its fields; a request for it ends there.
struct ChainEntry {
  std::string name;
  bool settled = false;
};
std::vector<ChainEntry>& buildChain() {
  static auto* chain = new std::vector<ChainEntry>;  // never destroyed: engines torn down at exit resolve
  return *chain;
}

// Pops during exception unwinding too, so a failed build leaves no stale name behind.
struct ChainFrame {
  explicit ChainFrame(const std::string& name) { buildChain().push_back({name}); }
  ~ChainFrame() { buildChain().pop_back(); }
};

// A transient asked for again while its fields are injected: a cycle unless a cached single lies
// between the two requests (the single is handed out as it is, which ends the recursion).
bool fieldCycle(const std::string& name) {
  // With the chain A, B a new request for A is a cycle; if B is settled, the walk stops there and
  // the request is allowed.
  auto& chain = buildChain();
  for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
    if (i->name == name) return true;
    if (i->settled) return false;
  }
  return false;
}

[[noreturn]] void throwCycle(const std::string& name) {
  auto& chain = buildChain();
  // Cuts off what led to the loop: the chain Root, A, B and a new request for A give "A -> B ->
  // A".
  auto first = std::find_if(chain.begin(), chain.end(), [&](const ChainEntry& e) { return e.name == name; });
  std::string cycle;
  for (auto i = first; i != chain.end(); ++i) cycle += i->name + " -> ";
  throw ResolveError("[Container] Dependency cycle: " + cycle + name);
}

std::string idText(const BindingId& id) { return id.empty() ? std::string() : " with id '" + id.key() + "'"; }

std::string whileBuilding() {
  auto& chain = buildChain();
  if (chain.empty()) return {};
  std::string s = " while building '" + chain.back().name + "'";
  if (chain.size() > 1) {
    s += " (object graph: ";
    for (size_t i = 0; i < chain.size(); ++i) s += (i ? " -> " : "") + chain[i].name;
    s += ")";
  }
  return s;
}

}  // namespace

namespace detail {
void missingArgument(const std::string& type, const std::string& injectee) {
  throw ResolveError("[Container] No argument or binding of type '" + type + "' for '" + injectee + "'" +
                     whileBuilding());
}
}  // namespace detail

Container::Container(Container* parent) : parent_(parent) {}
Container::~Container() = default;

Binding& Container::newBinding(std::type_index concrete, const std::string& concreteName) {
  // Allocated one by one, so the pointers in byContract_ and the returned references survive
  // growth of the list.
  auto b = std::make_unique<Binding>();
  b->concrete = concrete;
  b->concreteName = concreteName;
  b->index = bindings_.size();
  b->owner = this;
  bindings_.push_back(std::move(b));
  return *bindings_.back();
}

void Container::addContract(Binding& b, std::type_index contract, detail::Caster cast) {
  // A second entry for the same contract would make one binding look like two and the request
  // ambiguous.
  if (b.casterFor(contract)) return;
  b.contracts.emplace_back(contract, cast);
  byContract_[contract].push_back(&b);
}

void Container::unbind(std::type_index contract) {
  auto it = byContract_.find(contract);
  if (it == byContract_.end()) return;
  for (Binding* b : it->second) {
    // The binding stays in bindings_ and can still be found through its other contracts.
    std::erase_if(b->contracts, [&](const auto& c) { return c.first == contract; });
    b->castInstances.clear();  // slots follow the contracts
  }
  byContract_.erase(it);
}

bool Container::hasBindingErased(std::type_index contract, const BindingId& id, bool parents) const {
  for (const Container* c = this; c; c = parents ? c->parent_ : nullptr) {
    auto it = c->byContract_.find(contract);
    if (it != c->byContract_.end())
      for (const Binding* b : it->second)
        if (b->id == id) return true;
  }
  return false;
}

void Container::matches(const Request& r, std::vector<Binding*>& out) const {
  auto it = byContract_.find(r.contract);
  if (it == byContract_.end()) return;
  bool conditional = false;
  for (Binding* b : it->second) {
    if (!(b->id == r.id)) continue;
    // With one general binding and one for Foo, a request from Foo gets only the second and a
    // request from Bar only the first.
    if (!b->whenInto.empty()) {
      if (std::find(b->whenInto.begin(), b->whenInto.end(), r.injectee) == b->whenInto.end()) continue;
      if (!conditional) out.clear();  // a binding for exactly this injectee wins over general ones
      conditional = true;
    } else if (conditional) {
      continue;
    }
    out.push_back(b);
  }
}

std::shared_ptr<void> Container::resolveErased(const Request& r, bool optional) {
  // Fast path: one plain binding at the nearest level that has any.
  for (Container* c = this; c; c = c->parent_) {
    auto it = c->byContract_.find(r.contract);
    if (it == c->byContract_.end()) continue;
    Binding* only = nullptr;
    size_t count = 0;
    bool conditional = false;
    for (Binding* b : it->second) {
      // Tested before the identifier: a conditional binding sends the request to the slower
      // search, which weighs conditions.
      if (!b->whenInto.empty()) conditional = true;
      if (b->id == r.id) {
        only = b;
        ++count;
      }
    }
    if (conditional || count > 1) break;
    // The level that holds the binding builds it, so its dependencies are searched from there and
    // not from the requesting child.
    if (count == 1) return c->instanceFor(*only, r.contract);
  }
  std::vector<Binding*> found;
  for (Container* c = this; c; c = c->parent_) {
    found.clear();
    c->matches(r, found);
    if (found.size() == 1) return c->instanceFor(*found.front(), r.contract);
    // Raises for optional requests too; optional only covers a missing binding.
    if (found.size() > 1) {
      std::string names;
      for (size_t i = 0; i < found.size(); ++i) names += (i ? "', '" : "'") + found[i]->concreteName;
      throw ResolveError("[Container] Found " + std::to_string(found.size()) + " bindings for '" + r.contractName +
                         "'" + idText(r.id) + " where one was expected (bound to " + names + "')" + whileBuilding());
    }
  }
  if (optional) return nullptr;
  throw ResolveError("[Container] Unable to resolve '" + r.contractName + "'" + idText(r.id) + whileBuilding());
}

void Container::resolveAllErased(const Request& r, std::vector<std::shared_ptr<void>>& out) {
  std::vector<Binding*> found;
  for (Container* c = this; c; c = c->parent_) {
    found.clear();
    // Each level is filtered on its own, so a conditional match here doesn't hide general bindings
    // in the parent.
    c->matches(r, found);
    for (Binding* b : found) out.push_back(c->instanceFor(*b, r.contract));
  }
}

// A base can lie at another address than the whole object, so a single keeps one cast pointer for
// each contract. The contract must be one of the binding's own.
std::shared_ptr<void> Container::instanceFor(Binding& b, std::type_index contract) {
  const bool single = b.scope == Scope::Single;
  size_t slot = 0;
  while (slot < b.contracts.size() && b.contracts[slot].first != contract) ++slot;
  if (single && b.instance && slot < b.castInstances.size() && b.castInstances[slot]) return b.castInstances[slot];
  auto made = concreteInstance(b);
  auto cast = b.contracts[slot].second(made);
  if (single) {
    // Contracts can be added after the first resolve, so the slots may have to grow.
    if (b.castInstances.size() < b.contracts.size()) b.castInstances.resize(b.contracts.size());
    b.castInstances[slot] = cast;
  }
  return cast;
}

std::shared_ptr<void> Container::concreteInstance(Binding& b) {
  const bool single = b.scope == Scope::Single;
  if (single && b.instance) return b.instance;
  // Lets bind<IFoo, Foo> and bind<Foo>, both single in this container, give the same Foo.
  if (single && b.shareByType) {
    auto it = sharedSingles_.find(b.concrete);
    if (it != sharedSingles_.end()) return b.instance = it->second;
  }
  if (!b.construct)
    throw ResolveError("[Container] Binding of '" + b.concreteName + "' has nothing to make it from" +
                       whileBuilding());
  // `building` catches a request made while the constructor runs, when there is nothing to hand
  // out yet; the second test catches a transient reached again through fields.
  if (b.building || (b.injectingFields > 0 && fieldCycle(b.concreteName))) throwCycle(b.concreteName);
  ChainFrame frame(b.concreteName);
  std::shared_ptr<void> made;
  {
    b.building = true;
    // Resets on exceptions too, or the next attempt would be taken for a cycle.
    struct Reset {
      Binding& b;
      ~Reset() { b.building = false; }
    } reset{b};
    detail::InjectContext ctx{*this, b.concrete, b.concreteName, &b.args, {}};
    made = b.construct(ctx);
  }
  if (!made) throw ResolveError("[Container] The method bound for '" + b.concreteName + "' gave nothing");
  // Cached before field injection, so objects that refer to each other through fields can be built.
  if (single) {
    b.instance = made;
    if (b.shareByType) sharedSingles_[b.concrete] = made;
    // Singles made for the constructor were recorded before this one. Transients are not recorded.
    if (b.toDisposable) disposables_.push_back(std::static_pointer_cast<IDisposable>(b.toDisposable(made)));
    buildChain().back().settled = true;
  }
  if (b.injectInto) {
    // A transient stays marked through its fields: two transients injecting each other are a cycle.
    ++b.injectingFields;
    struct Unmark {
      Binding& b;
      ~Unmark() { --b.injectingFields; }
    } unmark{b};
    b.injectInto(made.get(), *this);
  }
  return made;
}

void Container::injectInjectable(IInjectable& object, std::type_index type) {
  ChainFrame frame(typeName(type));
  FieldInjector in(*this, type);
  // Fields come first, so the hook can use them.
  object.injectFields(in);
  object.onInjected();
}

void Container::createEagerInstances() {
  // Index loop: making one may add bindings.
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i]->eager && !bindings_[i]->contracts.empty()) concreteInstance(*bindings_[i]);
}

// Takes this container's bindings alone, whatever their identifier or condition.
std::vector<Container::Resolved> Container::resolveOwnLifecycle(std::type_index contract) {
  std::vector<Resolved> out;
  auto it = byContract_.find(contract);
  if (it == byContract_.end()) return out;
  auto list = it->second;  // copy: making instances may add bindings
  for (Binding* b : list) out.push_back({instanceFor(*b, contract), b});
  return out;
}

int Container::executionOrderOf(const Binding& b) const {
  // The binding's own order wins, then the nearest container's: 10 in the parent and -5 here give
  // -5.
  if (b.hasExecutionOrder) return b.executionOrder;
  for (const Container* c = this; c; c = c->parent_) {
    auto it = c->executionOrders_.find(b.concrete);
    if (it != c->executionOrders_.end()) return it->second;
  }
  return 0;
}

// Empties the list, so a second call returns only what was made since.
std::vector<std::shared_ptr<IDisposable>> Container::takeDisposables() { return std::move(disposables_); }

}  // namespace di

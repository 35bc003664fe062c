// Context life cycle: initialisation order, ticking, disposal in reverse, and binding errors.
#include <gtest/gtest.h>

#include "di/context.hpp"
#include "engine/core/log.hpp"

namespace {

// One log shared by the services in these tests. It is global because the container constructs
// them, and the order of its entries is what the tests compare.
std::vector<std::string> calls;

// Each number gives a separate type, hence a separate binding, and the number in the log tells
// which one was called.
template <int N>
struct Init : di::IInitializable, di::IDisposable {
  void initialize() override { calls.push_back("init" + std::to_string(N)); }
  void dispose() override { calls.push_back("dispose" + std::to_string(N)); }
};

struct Ticker : di::ITickable, di::ILateTickable {
  int ticks = 0, late = 0;
  void tick() override { calls.push_back("tick"); ++ticks; }
  void lateTick() override { calls.push_back("late"); ++late; }
};

struct Fixture : ::testing::Test {
  // The log outlives a test, so it is emptied before each one.
  void SetUp() override { calls.clear(); }
};
using ContextLifecycle = Fixture;

// The services without an order count as 0 and keep their binding order. Sorted, that gives -1001,
// -1000, 0, 0, 5, which is init4, init2, init1, init3, init5.
TEST_F(ContextLifecycle, InitialisesByExecutionOrderThenBindingOrder) {
  di::Context ctx;
  ctx.addInstaller([](di::Container& c) {
    c.bindInterfacesTo<Init<1>>().asSingle();
    c.bindInterfacesTo<Init<2>>().asSingle().withExecutionOrder(-1000);
    c.bindInterfacesTo<Init<3>>().asSingle();
    c.bindInterfacesTo<Init<4>>().asSingle();
    // Sets the order by type, apart from the binding itself, with the same effect as
    // withExecutionOrder.
    c.bindExecutionOrder<Init<4>>(-1001);
  });
  ctx.addInstaller([](di::Container& c) { c.bindInterfacesTo<Init<5>>().asSingle().withExecutionOrder(5); });
  ctx.run();
  EXPECT_EQ(calls, (std::vector<std::string>{"init4", "init2", "init1", "init3", "init5"}));
  calls.clear();
  ctx.dispose();
  // Exactly the reverse of the start, so a service can still use those that were initialised
  // before it.
  EXPECT_EQ(calls, (std::vector<std::string>{"dispose5", "dispose3", "dispose1", "dispose2", "dispose4"}));
  calls.clear();
  // A second dispose must do nothing, not call the services again.
  ctx.dispose();
  EXPECT_TRUE(calls.empty());
}

// The number is optional: with no binding for it, the pointer is null instead of the build
// failing.
struct Checks : di::IInitializable {
  using Inject = di::Inject<di::Opt<int>>;
  explicit Checks(std::shared_ptr<int> v) : value(std::move(v)) {}
  std::shared_ptr<int> value;
  void initialize() override { calls.push_back(value ? "saw " + std::to_string(*value) : "saw nothing"); }
};

// The service is bound by the first installer and the number it wants by the second. "saw 42"
// proves that nothing is built until both have run; otherwise the log would say "saw nothing".
TEST_F(ContextLifecycle, InitialisesAfterEveryInstallerRan) {
  di::Context ctx;
  bool secondInstallerRan = false;
  ctx.addInstaller([](di::Container& c) { c.bindInterfacesTo<Checks>().asSingle(); });
  ctx.addInstaller([&](di::Container& c) {
    secondInstallerRan = true;
    c.bindInstance(std::make_shared<int>(42));
  });
  ctx.run();
  EXPECT_TRUE(secondInstallerRan);
  EXPECT_EQ(calls, (std::vector<std::string>{"saw 42"}));
}

// Bound ahead of Ticker, so an exception that escaped the loop would keep Ticker from its turn.
struct Thrower : di::ITickable {
  void tick() override { throw std::runtime_error("boom"); }
};

TEST_F(ContextLifecycle, TicksAndLateTicksOnlyWhileRunning) {
  engine::LogCapture capture;
  di::Context ctx;
  ctx.addInstaller([](di::Container& c) {
    c.bindInterfacesTo<Thrower>().asSingle();  // logged; the others still tick
    c.bindInterfacesAndSelfTo<Ticker>().asSingle();
  });
  // Before run this has no effect, which is why the count below is 1 and not 2.
  ctx.tick();
  ctx.run();
  ctx.tick();
  ctx.lateTick();
  // The shared pointer keeps the ticker alive after the context is disposed, so its counters can
  // still be read at the end.
  auto t = ctx.container().resolve<Ticker>();
  EXPECT_EQ(t->ticks, 1);
  EXPECT_EQ(t->late, 1);
  EXPECT_TRUE(capture.contains(engine::LogLevel::Error, "boom"));
  ctx.dispose();
  ctx.tick();
  EXPECT_EQ(t->ticks, 1);
}

// Init<1> implements the interfaces but is bound under its own type alone. The context finds what
// to initialise through the interface contracts, so initialize is not called even though nonLazy
// has the instance made.
TEST_F(ContextLifecycle, SelfOnlyBindingIsNotCalled) {
  di::Context ctx;
  ctx.addInstaller([](di::Container& c) { c.bind<Init<1>>().asSingle().nonLazy(); });
  ctx.run();
  EXPECT_TRUE(calls.empty());
  // Still disposed: the container made it and owns it.
  ctx.dispose();
  EXPECT_EQ(calls, (std::vector<std::string>{"dispose1"}));
}

// ---- errors ----
struct IWeapon {
  virtual ~IWeapon() = default;
};
struct Sword : IWeapon {};
struct Axe : IWeapon {};
struct Knight {
  using Inject = di::Inject<IWeapon>;
  explicit Knight(std::shared_ptr<IWeapon>) {}
};
// Adds a level above Knight, so that an error deep in the graph has a path to report.
struct Squire {
  using Inject = di::Inject<Knight>;
  explicit Squire(std::shared_ptr<Knight>) {}
};
// Declared ahead because the Inject list of Chicken names it before its definition.
struct Egg;
struct Chicken {
  using Inject = di::Inject<Egg>;
  explicit Chicken(std::shared_ptr<Egg>) {}
};
struct Egg {
  using Inject = di::Inject<Chicken>;
  explicit Egg(std::shared_ptr<Chicken>) {}
};
// Fields may refer to each other: the instance exists before its fields are filled.
struct Left;
struct Right {
  std::shared_ptr<Left> left;
  void injectFields(di::FieldInjector& in) { in(left); }
};
struct Left {
  std::shared_ptr<Right> right;
  void injectFields(di::FieldInjector& in) { in(right); }
};

// Transients that fill each other's fields would never end; through a single they do.
struct TransientRight;
// Unlike Left and Right, these two are bound as transients: each fill makes another object, which
// again has a field to fill.
struct TransientLeft {
  std::shared_ptr<TransientRight> right;
  void injectFields(di::FieldInjector& in) { in(right); }
};
struct TransientRight {
  std::shared_ptr<TransientLeft> left;
  void injectFields(di::FieldInjector& in) { in(left); }
};
// Needs a TransientLeft in its constructor, which gives the eager start an entry into the field
// cycle.
struct HoldsLeft {
  using Inject = di::Inject<TransientLeft>;
  explicit HoldsLeft(std::shared_ptr<TransientLeft>) {}
};
struct SingleHub;
struct Spoke {
  std::shared_ptr<SingleHub> hub;
  void injectFields(di::FieldInjector& in) { in(hub); }
};
// Bound as a single, it is what stops the chain: the second request for it finds the instance
// already made.
struct SingleHub {
  std::shared_ptr<Spoke> spoke;
  void injectFields(di::FieldInjector& in) { in(spoke); }
};

// The first spoke asks for the hub, the hub fills its field with a second spoke, and that one
// receives the same hub. So the hub's spoke is not the resolved one, but both point to one hub.
TEST_F(ContextLifecycle, ATransientAndASingleMayFillEachOthersFields) {
  di::Container c;
  c.bind<Spoke>().asTransient();
  c.bind<SingleHub>().asSingle();
  auto spoke = c.resolve<Spoke>();
  ASSERT_TRUE(spoke->hub && spoke->hub->spoke);
  EXPECT_EQ(spoke->hub->spoke->hub, spoke->hub);
  // The hub and the second spoke hold shared pointers to each other and would never be freed
  // without this.
  spoke->hub->spoke.reset();  // the two refer to each other
}

TEST_F(ContextLifecycle, BindingErrorsNameTheTypesAndStopTheStart) {
  struct Case {
    const char* what;
    std::function<void(di::Container&)> install;
    // Pieces of the message instead of the whole, because the type names in it carry their
    // namespace in front.
    std::vector<std::string> fragments;
  };
  const Case cases[] = {
      {"several bindings for a single resolve",
       [](di::Container& c) {
         c.bind<IWeapon, Sword>().asSingle();
         c.bind<IWeapon, Axe>().asSingle();
         c.bind<Knight>().asSingle().nonLazy();
       },
       {"[Container] Found 2 bindings for '", "IWeapon'", "Sword", "Axe", "while building '", "Knight'"}},
      {"missing dependency",
       [](di::Container& c) {
         // The missing weapon is two steps down: Squire is built eagerly, needs a Knight, and the
         // Knight needs the weapon. The path must therefore begin with Squire.
         c.bind<Knight>().asTransient();
         c.bind<Squire>().asSingle().nonLazy();
       },
       {"[Container] Unable to resolve '", "IWeapon' while building '", "Knight' (object graph: ", "Squire -> "}},
      {"cycle",
       [](di::Container& c) {
         // Both are singles, but that does not help here: a constructor needs its argument
         // finished first, so neither instance can exist before the other.
         c.bind<Chicken>().asSingle().nonLazy();
         c.bind<Egg>().asSingle();
       },
       {"[Container] Dependency cycle: ", "Chicken -> ", "Egg -> ", "Chicken"}},
      {"field cycle between transients",
       [](di::Container& c) {
         c.bind<TransientLeft>().asTransient();
         c.bind<TransientRight>().asTransient();
         c.bind<HoldsLeft>().asSingle().nonLazy();
       },
       {"[Container] Dependency cycle: ", "TransientLeft -> ", "TransientRight -> ", "TransientLeft"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    calls.clear();
    di::Context ctx;
    // Installed before the faulty bindings, so it would be first in line if initialisation began
    // before the eager instances were made.
    ctx.addInstaller([](di::Container& c) { c.bindInterfacesTo<Init<1>>().asSingle(); });
    ctx.addInstaller(k.install);
    try {
      ctx.run();
      ADD_FAILURE() << "no error";
    } catch (const di::ResolveError& e) {
      for (auto& f : k.fragments) EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ctx.running());
    // A failed start must leave no service initialised, not even one whose own bindings are in
    // order.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "init1"), 0);
  }
}

// The same two bindings that make a single resolve fail are a valid list.
TEST_F(ContextLifecycle, SeveralBindingsAreFineForResolveAll) {
  di::Container c;
  c.bind<IWeapon, Sword>().asSingle();
  c.bind<IWeapon, Axe>().asSingle();
  EXPECT_EQ(c.resolveAll<IWeapon>().size(), 2u);
}

TEST_F(ContextLifecycle, FieldReferencesBothWays) {
  di::Container c;
  c.bind<Left>().asSingle();
  c.bind<Right>().asSingle();
  auto l = c.resolve<Left>();
  // The single is known to the container before its fields are filled, so Right receives the very
  // Left that is still being completed.
  EXPECT_EQ(l->right->left, l);
  l->right->left.reset();  // break the cycle
}

}  // namespace

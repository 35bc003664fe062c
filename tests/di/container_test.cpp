// Bindings, scopes, arguments, identifiers, conditions, factories and injection.
#include <gtest/gtest.h>

#include "di/container.hpp"

namespace {

// Two unrelated contracts, so that a class with both has two base parts at different addresses.
// Tests that compare instances across them must first cast back to the class.
struct IService {
  virtual ~IService() = default;
  virtual std::string name() const = 0;
};
struct IOther {
  virtual ~IOther() = default;
};

// The Interfaces list names the contracts that bindInterfacesTo binds for this class; the class
// itself is not among them.
struct Service : IService, IOther {
  using Interfaces = di::Interfaces<IService, IOther>;
  std::string name() const override { return "service"; }
};
// Has no Interfaces list, so the tests bind it by naming the contract, or by its runtime type.
struct OtherService : IService {
  std::string name() const override { return "other"; }
};

// Constructor injection with a resolved dependency, a text argument and a number.
struct Client {
  using Inject = di::Inject<IService, std::string, int>;
  // The parameters come in the order of the Inject list. A class type in the list arrives as a
  // shared pointer, while the text and the number arrive as plain values.
  Client(std::shared_ptr<IService> s, std::string file, int n) : service(std::move(s)), file(std::move(file)), n(n) {}
  std::shared_ptr<IService> service;
  std::string file;
  int n;
};

// The label has no meaning for the container. It tells the tests which of several cameras was
// handed over.
struct Camera {
  std::string label;
};

// Field injection with an identifier, a list, the container and the after-injection hook.
struct FieldUser {
  std::shared_ptr<Camera> camera;
  std::vector<std::shared_ptr<IService>> all;
  di::Container* container = nullptr;
  int hookCalls = 0;
  bool hadCameraInHook = false;
  // The injector picks what to do from the type of the field: a shared pointer takes one binding,
  // here the one with the identifier, a vector takes the whole list, and the raw pointer receives
  // the container itself.
  void injectFields(di::FieldInjector& in) {
    in(camera, "GameCamera");
    in(all);
    in(container);
  }
  // Records whether the camera was already there, which shows that the hook runs after the fields
  // are filled. The counter would show a second call.
  void onInjected() {
    ++hookCalls;
    hadCameraInHook = camera != nullptr;
  }
};

struct UsesCamera {
  using Inject = di::Inject<Camera>;
  // Takes its camera with no identifier, so it can be served by a plain binding or by one limited
  // to this class.
  explicit UsesCamera(std::shared_ptr<Camera> c) : camera(std::move(c)) {}
  std::shared_ptr<Camera> camera;
};
// Inherits both the Inject list and the constructor, so it asks for exactly the same things as its
// base but is another type. That lets a test see whether a condition on the base also covers a
// derived class.
struct AlsoUsesCamera : UsesCamera {
  using UsesCamera::UsesCamera;
};

// Runs each kind of binding through the same two resolves. Equal pointers mean a shared instance,
// different ones mean that each resolve made its own.
TEST(Container, ScopesAndBindingKinds) {
  struct Case {
    const char* what;
    std::function<void(di::Container&)> bind;
    bool sameInstance;
  };
  // Lives outside the table because the row for a given instance captures it by reference.
  auto instance = std::make_shared<Service>();
  const Case cases[] = {
      {"contract to concrete, single", [](di::Container& c) { c.bind<IService, Service>().asSingle(); }, true},
      {"contract to concrete, per injection", [](di::Container& c) { c.bind<IService, Service>().asTransient(); },
       false},
      {"to interfaces, single", [](di::Container& c) { c.bindInterfacesTo<Service>().asSingle(); }, true},
      {"to interfaces and self, eager", [](di::Container& c) { c.bindInterfacesAndSelfTo<Service>().nonLazy(); },
       true},
      {"from instance", [&](di::Container& c) { c.bind<IService>().fromInstance(instance); }, true},
      {"from method, single",
       [](di::Container& c) { c.bind<IService>().fromMethod([](di::Container&) { return std::make_shared<Service>(); }).asSingle(); },
       true},
      {"from method, per injection",
       [](di::Container& c) { c.bind<IService>().fromMethod([](di::Container&) { return std::make_shared<Service>(); }); },
       false},
  };
  // Each row gets a fresh container, so no row sees the bindings of the one before.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    di::Container c;
    k.bind(c);
    auto a = c.resolve<IService>();
    auto b = c.resolve<IService>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "service");
    // Compares the pointers, not the names, since two separate services would both answer
    // "service".
    EXPECT_EQ(a == b, k.sameInstance);
  }
}

// Binding to interfaces with a single scope must give one object behind both contracts, not one
// object for each.
TEST(Container, InterfacesShareOneInstanceAndSelfOnlyWhenAsked) {
  di::Container c;
  c.bindInterfacesTo<Service>().asSingle();
  auto s = c.resolve<IService>();
  auto o = c.resolve<IOther>();
  // IService and IOther are different base parts of a Service, so their raw pointers cannot be
  // compared directly; casting both down to Service compares the whole object.
  EXPECT_EQ(dynamic_cast<Service*>(s.get()), dynamic_cast<Service*>(o.get()));
  // tryResolve gives an empty pointer where resolve would throw, so the absence of a self binding
  // can be checked without an exception.
  EXPECT_FALSE(c.tryResolve<Service>());

  di::Container d;
  d.bindInterfacesAndSelfTo<Service>().asSingle();
  EXPECT_EQ(d.resolve<Service>().get(), dynamic_cast<Service*>(d.resolve<IService>().get()));
}

TEST(Container, EagerIsMadeWhenAsked) {
  // Static because a local class cannot use an automatic variable of the function around it.
  static int made = 0;
  struct Counted {
    Counted() { ++made; }
  };
  // Puts the count back to zero in case the test is run more than once in the same process.
  made = 0;
  di::Container c;
  c.bind<Counted>().asSingle().nonLazy();
  c.bind<Service>().asSingle();
  // Declaring a binding nonLazy makes nothing yet; the instance appears when createEagerInstances
  // is called.
  EXPECT_EQ(made, 0);
  c.createEagerInstances();
  EXPECT_EQ(made, 1);
  // Hands out the instance already made, so the count stays at 1.
  c.resolve<Counted>();
  EXPECT_EQ(made, 1);
}

// Client needs a service, a text and a number. The last two have no bindings and come from
// withArguments, where the literal fits the std::string and 7 fits the int, while the service is
// still resolved.
TEST(Container, ArgumentsAreMatchedByType) {
  di::Container c;
  c.bind<IService, Service>().asSingle();
  c.bind<Client>().asTransient().withArguments("gameState", 7);
  auto client = c.resolve<Client>();
  EXPECT_EQ(client->file, "gameState");
  EXPECT_EQ(client->n, 7);
  // The client is made anew on each resolve but its service is a single, so a later resolve gives
  // the same pointer.
  EXPECT_EQ(client->service, c.resolve<IService>());
  // Missing arguments name the type and the class.
  c.bind<Client>().withId("bare");
  // The binding under "bare" carries no arguments. The service can be resolved, the text cannot,
  // so the message must name both a standard type and the class being built.
  try {
    c.resolve<Client>("bare");
    FAIL();
  } catch (const di::ResolveError& e) {
    EXPECT_NE(std::string(e.what()).find("std::"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Client"), std::string::npos) << e.what();
  }
}

// Carries the identifier inside the Inject list, as a template argument, because a constructor
// parameter has no other place to state it.
struct ById {
  using Inject = di::Inject<di::Id<Camera, "ProjectCamera">>;
  explicit ById(std::shared_ptr<Camera> cam) : camera(std::move(cam)) {}
  std::shared_ptr<Camera> camera;
};

TEST(Container, IdentifiersSelectBindings) {
  di::Container c;
  c.bindInstance(std::make_shared<Camera>(Camera{"game"})).withId("GameCamera");
  c.bindInstance(std::make_shared<Camera>(Camera{"project"})).withId("ProjectCamera");
  EXPECT_EQ(c.resolve<Camera>("GameCamera")->label, "game");
  EXPECT_EQ(c.resolve<Camera>("ProjectCamera")->label, "project");
  // A request without an identifier does not see bindings that have one, so two cameras are bound
  // and still none is found.
  EXPECT_FALSE(c.tryResolve<Camera>());

  EXPECT_EQ(c.instantiate<ById>()->camera->label, "project");
}

// A conditional binding is weighed against the type being built. The test first uses it alone,
// then beside a general one.
TEST(Container, WhenInjectedIntoLimitsABinding) {
  di::Container c;
  c.bindInstance(std::make_shared<Camera>(Camera{"private"})).whenInjectedInto<UsesCamera>();
  EXPECT_EQ(c.instantiate<UsesCamera>()->camera->label, "private");
  // A direct resolve builds nothing around the camera, so there is no target type that could meet
  // the condition.
  EXPECT_FALSE(c.tryResolve<Camera>());
  // The condition compares the exact type: being derived from UsesCamera is not enough, and with
  // no other camera bound the build fails.
  EXPECT_THROW(c.instantiate<AlsoUsesCamera>(), di::ResolveError);
  // A general binding next to it serves everybody else; the conditional one still wins for its type.
  c.bindInstance(std::make_shared<Camera>(Camera{"general"}));
  EXPECT_EQ(c.instantiate<AlsoUsesCamera>()->camera->label, "general");
  EXPECT_EQ(c.instantiate<UsesCamera>()->camera->label, "private");
}

TEST(Container, FieldInjectionWithIdentifierAndHook) {
  di::Container c;
  c.bindInstance(std::make_shared<Camera>(Camera{"game"})).withId("GameCamera");
  c.bind<IService, Service>().asSingle();
  // A second binding for the same contract is kept beside the first. The list field takes both in
  // the order they were bound, which the checks on all[0] and all[1] rely on.
  c.bind<IService, OtherService>().asSingle();
  c.bind<FieldUser>().asSingle();
  auto u = c.resolve<FieldUser>();
  EXPECT_EQ(u->camera->label, "game");
  ASSERT_EQ(u->all.size(), 2u);
  EXPECT_EQ(u->all[0]->name(), "service");
  EXPECT_EQ(u->all[1]->name(), "other");
  EXPECT_EQ(u->container, &c);
  // One resolve of the single must fill the fields once and call the hook once.
  EXPECT_EQ(u->hookCalls, 1);
  EXPECT_TRUE(u->hadCameraInHook);
}

TEST(Container, ResolveAllSeesOwnThenParentBindings) {
  di::Container project;
  project.bind<IService, Service>().asSingle();
  // Holds a pointer to its parent, so project is declared first and therefore destroyed last.
  di::Container scene(&project);
  scene.bind<IService, OtherService>().asSingle();
  auto all = scene.resolveAll<IService>();
  ASSERT_EQ(all.size(), 2u);
  // The scene's own bindings come before those of the parent, although the parent's was made
  // earlier.
  EXPECT_EQ(all[0]->name(), "other");
  EXPECT_EQ(all[1]->name(), "service");
  // A single resolve takes the nearest level; the parent's instance is the parent's own.
  EXPECT_EQ(scene.resolve<IService>()->name(), "other");
  di::Container other(&project);
  // This container binds nothing itself, so the request goes up to the project, which returns its
  // own single instead of making a copy for the child.
  EXPECT_EQ(other.resolve<IService>(), project.resolve<IService>());
  // The search goes from child to parent and not the other way: the scene's extra service is
  // invisible here.
  EXPECT_EQ(project.resolveAll<IService>().size(), 1u);
}

TEST(Container, RebindReplacesTheContract) {
  di::Container c;
  c.bind<IService, Service>().asSingle();
  // Replaces the earlier binding. A second bind would have left two, and a single resolve would
  // then be ambiguous.
  c.rebind<IService, OtherService>().asSingle();
  EXPECT_EQ(c.resolve<IService>()->name(), "other");
  EXPECT_EQ(c.resolveAll<IService>().size(), 1u);
}

TEST(Container, RuntimeTypeInstance) {
  di::Container c;
  std::shared_ptr<IService> s = std::make_shared<OtherService>();
  // The pointer is typed as IService, yet the binding is made under the class of the object behind
  // it, OtherService.
  c.bindInstanceAsRuntimeType(s);
  EXPECT_EQ(c.resolve<OtherService>().get(), s.get());
}

// Mixes a resolved service with two values given at creation, so both sources meet in one
// constructor.
struct Product {
  using Inject = di::Inject<IService, std::string, int>;
  Product(std::shared_ptr<IService> s, std::string n, int v) : service(std::move(s)), name(std::move(n)), value(v) {}
  std::shared_ptr<IService> service;
  std::string name;
  int value;
};
struct Plain {};

// Factories of 0 to 3 parameters: a class parameter arrives as a pointer, same-typed ones keep their order.
struct Made1 {
  using Inject = di::Inject<Camera, IService>;
  Made1(std::shared_ptr<Camera> c, std::shared_ptr<IService> s) : camera(std::move(c)), service(std::move(s)) {}
  std::shared_ptr<Camera> camera;
  std::shared_ptr<IService> service;
};
struct Made3 {
  using Inject = di::Inject<int, IService, int, std::string>;
  // The two numbers are separated by the service on purpose: values are matched by type, and equal
  // types are handed out in the order they were passed.
  Made3(int a, std::shared_ptr<IService> s, int b, std::string n) : a(a), b(b), name(std::move(n)), service(std::move(s)) {}
  int a, b;
  std::string name;
  std::shared_ptr<IService> service;
};

// In each bindFactory the last type is the product and those before it are the parameters of
// create. Whatever the product's Inject list still lacks is resolved from the container.
TEST(Container, FactoriesWithZeroToThreeParameters) {
  di::Container c;
  c.bind<IService, Service>().asSingle();
  c.bindFactory<Plain>();
  c.bindFactory<Camera, Made1>();
  c.bindFactory<std::string, int, Product>();
  c.bindFactory<int, int, std::string, Made3>();
  auto service = c.resolve<IService>();

  EXPECT_TRUE(c.resolve<di::IFactory<Plain>>()->create());
  auto camera = std::make_shared<Camera>(Camera{"given"});
  auto m1 = c.resolve<di::IFactory<Camera, Made1>>()->create(camera);
  // No camera is bound in this container, so this one can only have come through create.
  EXPECT_EQ(m1->camera, camera);
  EXPECT_EQ(m1->service, service);
  auto f2 = c.resolve<di::IFactory<std::string, int, Product>>();
  auto p = f2->create("sword", 3);
  EXPECT_EQ(p->name, "sword");
  EXPECT_EQ(p->value, 3);
  EXPECT_EQ(p->service, service);
  EXPECT_NE(f2->create("a", 1), f2->create("a", 1));  // a new product each call
  EXPECT_EQ(f2, (c.resolve<di::IFactory<std::string, int, Product>>()));  // the factory itself is single
  auto m3 = c.resolve<di::IFactory<int, int, std::string, Made3>>()->create(1, 2, "three");
  // create(1, 2, "three") gives 1 to the first int parameter and 2 to the second, skipping the
  // service between them.
  EXPECT_EQ(m3->a, 1);
  EXPECT_EQ(m3->b, 2);
  EXPECT_EQ(m3->name, "three");
  EXPECT_EQ(m3->service, service);
}

enum class Layer { Local, Project };

struct LayerUser {
  std::shared_ptr<Camera> local, project;
  // Two fields of the same type differ only by the enumerator given as identifier.
  void injectFields(di::FieldInjector& in) {
    in(local, Layer::Local);
    in(project, Layer::Project);
  }
};

TEST(Container, EnumerationIdentifiersSelectBindingsAndFields) {
  di::Container c;
  c.bindInstance(std::make_shared<Camera>(Camera{"local"})).withId(Layer::Local);
  c.bindInstance(std::make_shared<Camera>(Camera{"project"})).withId(Layer::Project);
  // Spelled like the enumerator Layer::Local, so that a lookup by name alone would confuse the
  // two.
  c.bindInstance(std::make_shared<Camera>(Camera{"text"})).withId("Local");
  EXPECT_EQ(c.resolve<Camera>(Layer::Local)->label, "local");
  EXPECT_EQ(c.resolve<Camera>("Local")->label, "text");  // an enumeration never equals a text
  auto u = c.instantiate<LayerUser>();
  EXPECT_EQ(u->local->label, "local");
  EXPECT_EQ(u->project->label, "project");
  EXPECT_EQ(c.resolveAll<Camera>(Layer::Project).size(), 1u);
  // Lists follow the same rule as single requests: without an identifier, the three identified
  // cameras stay out.
  EXPECT_TRUE(c.resolveAll<Camera>().empty());
}

// Asks for the camera both as one field and as a list, because the two differ when a conditional
// and a general binding are present.
struct FieldCameraUser {
  std::shared_ptr<Camera> camera;
  std::vector<std::shared_ptr<Camera>> all;
  void injectFields(di::FieldInjector& in) {
    in(camera);
    in(all);
  }
};

// The conditional camera is in the scene and the general one in the parent, so the result depends
// on both the condition and the level.
TEST(Container, WhenInjectedIntoAppliesToFieldsAndListsFromEveryLevel) {
  di::Container project;
  project.bindInstance(std::make_shared<Camera>(Camera{"project"}));
  di::Container scene(&project);
  scene.bindInstance(std::make_shared<Camera>(Camera{"mine"})).whenInjectedInto<FieldCameraUser>();
  auto u = scene.instantiate<FieldCameraUser>();
  EXPECT_EQ(u->camera->label, "mine");  // the conditional binding wins for its type
  ASSERT_EQ(u->all.size(), 2u);
  EXPECT_EQ(u->all[0]->label, "mine");
  EXPECT_EQ(u->all[1]->label, "project");
  // Anybody else passes over it to the parent's.
  EXPECT_EQ(scene.resolve<Camera>()->label, "project");
  EXPECT_EQ(scene.instantiate<UsesCamera>()->camera->label, "project");
  // The scene's own camera fails the condition here and drops out of the list, leaving the
  // project's.
  ASSERT_EQ(scene.resolveAll<Camera>().size(), 1u);
}

TEST(Container, InstantiateInjectsWithoutBinding) {
  di::Container c;
  c.bind<IService, Service>().asSingle();
  // The two values fill the text and the number, and the service comes from the container, just as
  // for a bound class.
  auto client = c.instantiate<Client>(std::string("x"), 2);
  EXPECT_EQ(client->service->name(), "service");
  // Instantiating leaves no binding behind, so Client itself remains unknown to the container.
  EXPECT_FALSE(c.tryResolve<Client>());
}

TEST(Container, ReadableTypeNames) {
  // Names must be readable and fully qualified, including the unnamed namespace, because the error
  // messages are built for people. A raw symbol such as N2di9ContainerE would fail here.
  EXPECT_EQ(di::typeName<Service>(), "(anonymous namespace)::Service");
  EXPECT_EQ(di::typeName<di::Container>(), "di::Container");
}

}  // namespace

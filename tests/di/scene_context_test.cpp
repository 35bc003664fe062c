// Project and scene contexts on real scene files in a temporary assets folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "di/debug_helpers.hpp"
#include "ecs/save/game_state_installer.hpp"
#include "di/engine_context.hpp"
#include "di/engine_hooks.hpp"
#include "di/scene_context.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/debug_draw.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "app/scene_loading/scene_flow_installer.hpp"
#include "game/combat/register_combat_types.hpp"
#include "persistence/services/persistence_installer.hpp"

namespace fs = std::filesystem;

namespace {

// The number tells the shots apart, so a listener's record shows which ones reached it.
struct SignalHp {
  int hp = 0;
};

// Carries a setting from the project or scene file to whoever gets it injected, which shows that
// the value travelled the whole way.
struct Greeter {
  std::string greeting;
};

// Order of life cycle calls across project and scene. SetUp empties it, since it outlives a single
// test.
std::vector<std::string> events;

// A project service with a life cycle.
struct ProjectService : di::IInitializable, di::IDisposable {
  void initialize() override { events.push_back("project init"); }
  void dispose() override { events.push_back("project dispose"); }
};

class ProjectTestInstaller : public di::Installer {
 public:
  std::string greeting = "none";
  // Takes the setting from the installer's entry in the file. It has to come before install, which
  // copies the value into the bound Greeter.
  void read(const engine::FieldReader& r) override { r("greeting", greeting); }
  void install(di::Container& c) override {
    c.bindInstance(std::make_shared<Greeter>(Greeter{greeting}));
    c.bindInterfacesTo<ProjectService>().asSingle();
    // Declared in the project's container; the scene's listeners hear it through their own bus.
    di::declareSignal<SignalHp>(c);
  }
};

// A scene service that hears the project's signal and ticks with the frame.
struct SceneService : di::IInitializable, di::ITickable, di::ILateTickable, di::IDisposable {
  using Inject = di::Inject<Greeter, di::SignalBus>;
  SceneService(std::shared_ptr<Greeter> g, std::shared_ptr<di::SignalBus> b) : greeter(std::move(g)), bus(std::move(b)) {}
  void initialize() override {
    events.push_back("scene init");
    // The handler captures this, so the subscription must not outlive the service. It is kept in
    // sub, and dispose ends it.
    sub = bus->subscribe<SignalHp>([this](const SignalHp& s) { heard.push_back(s.hp); });
  }
  void tick() override { ++ticks; }
  void lateTick() override { ++lateTicks; }
  void dispose() override {
    events.push_back("scene dispose");
    sub.dispose();
  }
  std::shared_ptr<Greeter> greeter;
  std::shared_ptr<di::SignalBus> bus;
  rx::Disposable sub;
  std::vector<int> heard;
  int ticks = 0, lateTicks = 0;
};

// A component of the scene that declares what it needs.
class Probe : public engine::Component, public di::IInjectable {
 public:
  std::shared_ptr<Greeter> greeter;
  bool injectedBeforeAwake = false;
  int injections = 0;
  // Counts its calls, so a component injected twice by two passes over the scene would be noticed.
  void injectFields(di::FieldInjector& in) override {
    in(greeter);
    ++injections;
  }
  // Stores what was true at the moment of waking. Looking at greeter later could not tell whether
  // it came in time.
  void awake() override { injectedBeforeAwake = greeter != nullptr; }
};

// Like Probe, but made from a template, so it tests injection into new objects instead of those
// loaded with a scene.
class View : public engine::Component, public di::IInjectable {
 public:
  std::shared_ptr<Greeter> greeter;
  bool injectedBeforeAwake = false;
  void injectFields(di::FieldInjector& in) override { in(greeter); }
  void awake() override { injectedBeforeAwake = greeter != nullptr; }
};

// Asking for the view in its constructor is what brings the template instance into being, and
// initialize then runs with the view in place.
struct ViewController : di::IInitializable {
  using Inject = di::Inject<View>;
  explicit ViewController(std::shared_ptr<View> v) : view(std::move(v)) {}
  void initialize() override { events.push_back("controller init"); }
  std::shared_ptr<View> view;
};

class SceneTestInstaller : public di::Installer {
 public:
  void install(di::Container& c) override {
    c.bindInterfacesAndSelfTo<SceneService>().asSingle();
    // The context can be resolved inside its own installer, which is how the installer gets to the
    // scene. The pointer is used without a check, so a scene with this installer must have a root
    // named Canvas.
    auto* canvas = c.resolve<di::SceneContext>()->object().scene()->findRoot("Canvas");
    // The contract is met by loading a template and taking the component from it. The instance
    // goes under the canvas and ends up inactive.
    c.bind<View>().fromComponentInNewPrefab("templates/DiView").underTransform(&canvas->transform()).active(false);
    c.bindInterfacesAndSelfTo<ViewController>().asSingle();
  }
};

// Never bound, so whatever asks for it must fail.
struct Missing {};
struct NeedsMissing {
  using Inject = di::Inject<Missing>;
  explicit NeedsMissing(std::shared_ptr<Missing>) {}
};
class BrokenInstaller : public di::Installer {
 public:
  // nonLazy makes the failure happen while the context starts, not at some later resolve.
  void install(di::Container& c) override { c.bind<NeedsMissing>().asSingle().nonLazy(); }
};

// Holds an object listed before its context and touches it when disposed.
struct TouchesTarget : di::IDisposable {
  // Made before the scene wakes: found among the inactive objects.
  TouchesTarget()
      : target(&engine::scenes().findObjectOfType<Probe>(true)->object()), probe(target->getComponent<Probe>()) {}
  void dispose() override {
    // The weak reference turns empty once the object has gone, so the log states which of the two
    // ended first.
    events.push_back(target.get() ? "dispose sees target" : "dispose after target went");
    probe->injections += 1;  // freed memory if the target went first
  }
  engine::WeakRef<engine::Object> target;
  // Left as a raw pointer so that the write in dispose really touches the object's memory. It is
  // valid only as long as target lives.
  Probe* probe;
};
class TouchesTargetInstaller : public di::Installer {
 public:
  // Eager, because the constructor has to look up the target while the context starts; nothing
  // else would ever resolve it.
  void install(di::Container& c) override { c.bindInterfacesAndSelfTo<TouchesTarget>().asSingle().nonLazy(); }
};

class DecoratorInstaller : public di::Installer {
 public:
  // A plain number that no other installer in these scenes binds, so finding it proves that the
  // decorator took part.
  void install(di::Container& c) override { c.bindInstance(std::make_shared<int>(99)); }
};

// Output streams do not create folders, so the parents are made first. The temporary stream closes
// at the end of the statement, which puts the text on disk before anyone reads it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class SceneContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    // Process id and test name keep runs that happen side by side out of each other's folders.
    dir_ = fs::temp_directory_path() / ("di_scene_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run with the same name may have left behind.
    fs::remove_all(dir_);
    // The project's installers, in order. The greeting here is the text the probes are expected to
    // receive.
    write(dir_ / "ProjectContext.json", R"({"installers": [
      {"type": "SignalBusInstaller"}, {"type": "HelpersInstaller"},
      {"type": "ProjectTestInstaller", "greeting": "hello"}]})");
    // autoRun is off, so this context waits until it is run by name. The contract name "Game" is
    // what a decorator refers to.
    write(dir_ / "scenes/Level.json", R"({"objects": [
      {"id": 1, "name": "[GAME CONTEXT]", "components": [
        {"type": "SceneContext", "autoRun": false, "contractNames": ["Game"],
         "installers": [{"type": "SceneTestInstaller"}]}]},
      {"id": 2, "name": "Canvas"},
      {"id": 3, "name": "Probe", "components": [{"type": "DiProbe"}]}]})");
    // Leaves autoRun unset, and such a context starts by itself as the scene loads.
    write(dir_ / "scenes/Splash.json", R"({"objects": [
      {"id": 1, "name": "[SPLASH CONTEXT]", "components": [{"type": "SceneContext"}]},
      {"id": 2, "name": "Probe", "components": [{"type": "DiProbe"}]}]})");
    write(dir_ / "scenes/Broken.json", R"({"objects": [
      {"id": 1, "name": "[GAME CONTEXT]", "components": [
        {"type": "SceneContext", "autoRun": false, "installers": [{"type": "BrokenInstaller"}]}]}]})");
    // Has no context of its own: its installers are meant for the context that carries the
    // contract "Game", as the one in Level does.
    write(dir_ / "scenes/Extra.json", R"({"objects": [
      {"id": 1, "name": "Decorator", "components": [
        {"type": "SceneDecoratorContext", "decoratedContractName": "Game",
         "installers": [{"type": "DecoratorInstaller"}]}]}]})");
    // The target is listed before the context. If objects simply went in file order, it would be
    // gone by the time the context is disposed.
    write(dir_ / "scenes/Ordered.json", R"({"objects": [
      {"id": 1, "name": "Target", "components": [{"type": "DiProbe"}]},
      {"id": 2, "name": "[ORDER CONTEXT]", "components": [
        {"type": "SceneContext", "installers": [{"type": "TouchesTargetInstaller"}]}]}]})");
    write(dir_ / "templates/DiView.json", R"({"object": {"name": "View", "components": [{"type": "DiView"}]}})");

    auto& reg = engine::ComponentRegistry::instance();
    // These names, and those of the installers below, are the "type" values in the files above;
    // without them the files could not be turned into objects.
    reg.add<Probe>("DiProbe");
    reg.add<View>("DiView");
    auto& installers = di::InstallerRegistry::instance();
    installers.add<ProjectTestInstaller>("ProjectTestInstaller");
    installers.add<SceneTestInstaller>("SceneTestInstaller");
    installers.add<BrokenInstaller>("BrokenInstaller");
    installers.add<DecoratorInstaller>("DecoratorInstaller");
    installers.add<TouchesTargetInstaller>("TouchesTargetInstaller");

    engine::EngineConfig cfg;
    cfg.assets = dir_;
    engine_ = std::make_unique<engine::Engine>(cfg);
    di::registerDiTypes();
  }
  void TearDown() override {
    // The engine goes first, while its assets folder still exists.
    engine_.reset();
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(SceneContextTest, AutoRunContextInjectsItsSceneBeforeAwake) {
  // The project context is not made with the engine; loading a scene that has a running context
  // brings it up.
  EXPECT_FALSE(di::ProjectContext::exists());
  engine_->scenes().loadScene("Splash");
  ASSERT_TRUE(di::ProjectContext::exists());
  auto* ctx = di::SceneContext::find("[SPLASH CONTEXT]");
  ASSERT_TRUE(ctx && ctx->running());
  auto* probe = engine_->scenes().find("Probe")->getComponent<Probe>();
  EXPECT_TRUE(probe->injectedBeforeAwake);
  EXPECT_EQ(probe->injections, 1);
  EXPECT_EQ(probe->greeter->greeting, "hello");  // the project installer's setting from the file
  // Splash has no installers, so the project's service is the only one to report.
  EXPECT_EQ(events, (std::vector<std::string>{"project init"}));
}

TEST_F(SceneContextTest, ContextRunByNameSeesProjectBindingsAndSignals) {
  engine_->scenes().loadScene("Level");
  auto* ctx = di::SceneContext::find("[GAME CONTEXT]");
  ASSERT_TRUE(ctx);
  // Loaded but not started, because autoRun is off in the file.
  EXPECT_FALSE(ctx->hasRun());
  di::SceneContext::runByName("[GAME CONTEXT]");
  EXPECT_TRUE(ctx->running());
  // The parent is initialised before the scene, and within the scene the service comes before the
  // controller, as they were bound.
  EXPECT_EQ(events, (std::vector<std::string>{"project init", "scene init", "controller init"}));

  auto scene = ctx->container().resolve<SceneService>();
  // The same pointer, not merely an equal text: the scene has no Greeter of its own and uses the
  // parent's.
  EXPECT_EQ(scene->greeter, di::ProjectContext::current()->container().resolve<Greeter>());
  auto projectBus = di::ProjectContext::current()->container().resolve<di::SignalBus>();
  // The scene has its own bus, yet a signal fired on the project's bus reaches the scene's
  // listeners, as the next lines show.
  EXPECT_NE(scene->bus, projectBus);
  projectBus->fire(SignalHp{5});
  EXPECT_EQ(scene->heard, (std::vector<int>{5}));

  // A subscription tied to a scene object ends when the object is destroyed.
  int tied = 0;
  auto* probeObject = engine_->scenes().find("Probe");
  // Hands the subscription to the object, so nobody has to keep or dispose it by hand.
  scene->bus->subscribe<SignalHp>([&](const SignalHp&) { ++tied; }).addTo(*probeObject);
  projectBus->fire(SignalHp{6});
  probeObject->destroy();

  engine_->runFrames(3);
  projectBus->fire(SignalHp{7});
  // The tied listener was added after 5 and its object destroyed before 7, so it heard just 6. The
  // service heard the three values.
  EXPECT_EQ(tied, 1);
  EXPECT_EQ(scene->heard, (std::vector<int>{5, 6, 7}));
  // The shot counts do not matter here: ticks follow the three frames that were run since the
  // context started.
  EXPECT_EQ(scene->ticks, 3);
  EXPECT_EQ(scene->lateTicks, 3);

  // The view: a template instance under the canvas, inactive, injected before it woke.
  auto view = ctx->container().resolve<ViewController>()->view;
  EXPECT_EQ(view->transform().parent(), &engine_->scenes().find("Canvas")->transform());
  EXPECT_FALSE(view->object().activeSelf());
  // Only awake sets this flag, so true also proves that the view did wake although it is inactive
  // now.
  EXPECT_TRUE(view->injectedBeforeAwake);

  // Ends with its scene: disposed, its subscription gone, no more ticks.
  auto unload = engine_->scenes().unloadSceneAsync("Level");
  // Unloading takes place over frames, so the engine must be run until the operation reports that
  // it is done.
  engine_->runUntil([&] { return unload->isDone(); }, 30);
  EXPECT_EQ(events.back(), "scene dispose");
  // Counts on the project's bus, so it also shows that the scene's bus left nothing behind in its
  // parent.
  EXPECT_EQ(projectBus->subscriberCount<SignalHp>(), 0u);
  int ticks = scene->ticks;
  engine_->runFrames(2);
  // The test still holds the service, so it is alive and could be ticked; its context has simply
  // stopped doing so.
  EXPECT_EQ(scene->ticks, ticks);
}

// The context ends when its scene starts to unload, before any object of the scene goes, whatever the
// order of the file (a memory error under the sanitizer build otherwise).
TEST_F(SceneContextTest, ContextsDisposeBeforeAnyObjectOfTheirSceneGoes) {
  // There are two ways for a scene to end, and the context has to be disposed early enough in
  // both.
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "replaced by a single load" : "unloaded");
    engine_->scenes().loadScene("Ordered");
    // Drops the entries from loading, such as the project's start in the first round, so that the
    // disposal stands alone.
    events.clear();
    if (single) {
      // A load that is not additive replaces the current scene, so Ordered ends without being
      // unloaded by name.
      engine_->scenes().loadScene("Splash");
    } else {
      auto op = engine_->scenes().unloadSceneAsync("Ordered");
      engine_->runUntil([&] { return op->isDone(); }, 10);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"dispose sees target"}));
  }
}

TEST_F(SceneContextTest, MissingContextAndBindingErrors) {
  engine_->scenes().loadScene("Broken");
  try {
    // No context of this name is in the scene, and the message must repeat the name that was
    // searched.
    di::SceneContext::runByName("[MENU CONTEXT]");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot find context with name: [MENU CONTEXT]"), std::string::npos);
  }
  try {
    di::SceneContext::runByName("[GAME CONTEXT]");
    FAIL();
  } catch (const di::ResolveError& e) {
    // The message names both sides: what could not be found and the class that wanted it.
    EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("NeedsMissing"), std::string::npos) << e.what();
  }
  // After the failed start the context is still in the scene, but it must not count as running.
  EXPECT_FALSE(di::SceneContext::find("[GAME CONTEXT]")->running());
}

TEST_F(SceneContextTest, DecoratorAddsInstallersToTheContextItNames) {
  engine_->scenes().loadScene("Level");
  // Additive, so that Level stays loaded. The order matters too: the decorator has to be there
  // before the context runs, or its installers would come too late.
  engine_->scenes().loadScene("Extra", engine::LoadSceneMode::Additive);
  auto& ctx = di::SceneContext::runByName("[GAME CONTEXT]");
  EXPECT_EQ(*ctx.container().resolve<int>(), 99);
}

TEST_F(SceneContextTest, ContainerInstantiatesTemplatesWithInjection) {
  // Brings the project context up without a scene, so its container can be used directly.
  auto& project = di::ProjectContext::ensure();
  engine::Object* o = project.container().instantiatePrefab("templates/DiView");
  auto* view = o->getComponent<View>();
  EXPECT_TRUE(view->injectedBeforeAwake);
  // A plain instantiate outside the container injects nothing.
  engine::Object* plain = engine::instantiate("templates/DiView");
  // The same template, but no container is involved, so the field stays empty even though the
  // component asks for it.
  EXPECT_FALSE(plain->getComponent<View>()->greeter);
}

// Draws one line and no label, GizmoB the opposite, so the counts after a frame show that each was
// drawn once.
struct GizmoA : di::IGizmoRenderable {
  void gizmoRender() override {
    events.push_back("A");
    engine::DebugDraw::line({0, 0, 0}, {1, 0, 0});
  }
};
struct GizmoB : di::IGizmoRenderable {
  void gizmoRender() override {
    events.push_back("B");
    engine::DebugDraw::label({0, 1, 0}, "B");
  }
};
// Logs as "B" because it overrides nothing, but is a type of its own. It serves to check
// priorities that are given for a base class.
struct GizmoC : GizmoB {};

TEST_F(SceneContextTest, GizmosDrawByPriorityInTheDebugPhase) {
  di::EngineContext ctx;
  ctx.addInstaller([](di::Container& c) {
    di::HelpersInstaller().install(c);
    c.bind<di::IGizmoRenderable, GizmoC>().asSingle();
    c.bind<di::IGizmoRenderable, GizmoA>().asSingle();
    // The priority is set for GizmoB, and the bound GizmoC takes it over as a derived class. With
    // -5 it comes before GizmoA, which has none.
    c.bindInstance(std::make_shared<di::RenderPriorities<di::IGizmoRenderable>>(
        di::RenderPriorities<di::IGizmoRenderable>().add<GizmoB>(-5)));
  });
  ctx.run();
  // Running the context is enough to create the object that does the drawing during a frame.
  ASSERT_TRUE(engine_->scenes().find("[GizmoRenderer]"));
  engine_->runFrame();
  EXPECT_EQ(events, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(engine::DebugDraw::lines().size(), 1u);
  EXPECT_EQ(engine::DebugDraw::labels().size(), 1u);

  di::EngineContext bad;
  bad.addInstaller([](di::Container& c) {
    di::HelpersInstaller().install(c);
    c.bind<di::IGizmoRenderable, GizmoC>().asSingle();
    // GizmoC now fits two entries, 1 through its base and 2 by itself, and such a choice is
    // refused with an error instead of being made silently.
    c.bindInstance(std::make_shared<di::RenderPriorities<di::IGizmoRenderable>>(
        di::RenderPriorities<di::IGizmoRenderable>().add<GizmoB>(1).add<GizmoC>(2)));
  });
  try {
    bad.run();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("[GizmoRenderableManager] Found multiple priorities"), std::string::npos)
        << e.what();
  }
}

// Binds what its settings say, for the shipped test scene.
class DiTestInstaller : public di::Installer {
 public:
  std::string greeting;
  void read(const engine::FieldReader& r) override { r("greeting", greeting); }
  void install(di::Container& c) override {
    c.bindInstance(std::make_shared<Greeter>(Greeter{greeting}));
    // Declared in the scene's container this time, so the scene's bus must know the signal and the
    // project's must not.
    di::declareSignal<SignalHp>(c);
  }
};

TEST(ShippedFiles, ProjectContextAndTestSceneStart) {
  engine::ComponentRegistry::instance().add<Probe>("DiProbe");
  di::InstallerRegistry::instance().add<DiTestInstaller>("DiTestInstaller");
  engine::EngineConfig cfg;
  cfg.assets = BULWARK_TEST_ASSETS;
  // Named with the process id so that simultaneous runs do not share saved progress.
  cfg.appFolder = std::filesystem::temp_directory_path() / ("bulwark_di_shipped_test_" + std::to_string(::getpid()));
  // the project context saves progress there; gone after the engine
  struct RemoveAfter {
    std::filesystem::path dir;
    ~RemoveAfter() {
      // Taking the error code keeps remove_all from throwing, which in a destructor would end the
      // program.
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } removeAfter{cfg.appFolder};
  // Declared after removeAfter and therefore destroyed before it, so the folder is deleted once
  // the engine has shut down.
  engine::Engine e(cfg);
  di::registerDiTypes();
  game::combat::registerCombatTypes();  // the shipped project context declares the game signals
  game::scene_loading::registerSceneFlowTypes();  // and binds the scene change
  orb_utils::dao::registerPersistenceTypes();     // and the player's progress
  // The registry is shared by the whole process, so the name may already be there; it is added
  // only if it is not.
  if (!di::InstallerRegistry::instance().has(ecs::save::GameStateInstaller::TypeName))
    di::InstallerRegistry::instance().add<ecs::save::GameStateInstaller>(ecs::save::GameStateInstaller::TypeName);
  // Loaded after the registrations above, because the shipped files refer to installers and
  // components by name.
  e.scenes().loadScene("DiTest");
  auto& scene = di::SceneContext::runByName("[DI TEST CONTEXT]");
  auto& project = *di::ProjectContext::current();
  EXPECT_TRUE(project.container().resolve<di::GuiRenderableManager>());
  auto projectBus = project.container().resolve<di::SignalBus>();
  auto sceneBus = scene.container().resolve<di::SignalBus>();
  // The scene's bus is linked to the project's, which is the path that signals take from one to
  // the other.
  EXPECT_EQ(sceneBus->parent(), projectBus);
  EXPECT_TRUE(sceneBus->isDeclared<SignalHp>());
  EXPECT_FALSE(projectBus->isDeclared<SignalHp>());
  // The scene installer binds its own Greeter with the text from its settings, and the probe
  // receives that one.
  EXPECT_EQ(e.scenes().find("Probe")->getComponent<Probe>()->greeter->greeting, "from the scene file");
}

}  // namespace

/*
 * Exercises scene loading and unloading, template instances, the asset cache and calls by
 * operation name on a running engine, using small JSON files that SetUp writes before each test.
 * Probe components leave lines such as "root.destroy" in a shared journal, so a test clears the
 * journal just before the step it wants to observe. Asynchronous operations move forward as the
 * test runs frames, and the checks between frames pin down what is visible at each point.
 */
#include "engine/core/assets.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::journal;
using testing_support::Probe;

class SceneTest : public testing_support::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The child's offset (0.5, 1, 0) reappears in the template test, which expects Weapon exactly
    // that far from the enemy.
    write("templates/Enemy.json", R"({"object": {"name": "Enemy", "components": [{"type": "Probe", "tag": "enemy"}],
      "children": [{"name": "Weapon", "transform": {"position": [0.5, 1, 0]}}]}})");
    // Object 2 is inactive so that searches with and without inactive objects differ. Object 3
    // lists no components, so its "enemy" Probe can only come from the template, while its name
    // and position override the template's.
    write("scenes/Level.json", R"({
      "settings": {"navigation": {"agentRadius": 0.4}},
      "objects": [
        {"id": 1, "name": "Root", "components": [{"type": "Probe", "tag": "root"}],
         "children": [
           {"id": 2, "name": "Hidden", "active": false, "components": [{"type": "Probe", "tag": "hidden"}]},
           {"id": 3, "template": "templates/Enemy", "name": "Enemy A", "transform": {"position": [1, 0, 0]}}
         ]},
        {"id": 4, "name": "Other", "components": [{"type": "Probe", "tag": "other"}]}
      ]})");
    write("scenes/Extra.json", R"({"objects": [{"name": "Extra", "components": [{"type": "Probe", "tag": "extra"}]}]})");
  }
};

TEST_F(SceneTest, LoadsAcrossFramesWithProgressThenCompletes) {
  auto& sm = engine_->scenes();
  std::vector<std::string> events;
  auto op = sm.loadSceneAsync("Level");
  op->onCompleted([&](AsyncOperation& o) { events.push_back("done " + std::to_string(o.progress())); });
  EXPECT_FALSE(op->isDone());
  // A load takes two frames here: the first makes progress without finishing, the second completes
  // it.
  engine_->runFrame();
  EXPECT_FALSE(op->isDone());
  EXPECT_GT(op->progress(), 0.f);
  // A half-loaded scene must not be reachable by name.
  EXPECT_EQ(sm.getSceneByName("Level"), nullptr);
  engine_->runFrame();
  EXPECT_TRUE(op->isDone());
  // std::to_string prints six decimals, so a progress of 1 reads "1.000000". The single entry also
  // shows that the callback ran once.
  EXPECT_EQ(events, (std::vector<std::string>{"done 1.000000"}));
  Scene* s = sm.getSceneByName("Level");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(sm.activeScene(), s);
  // Root and Other count; Hidden and Enemy A are children of Root.
  EXPECT_EQ(s->rootObjects().size(), 2u);
  float radius = 0;
  s->setting("navigation").read("agentRadius", radius);
  EXPECT_FLOAT_EQ(radius, 0.4f);

  // Additive load, then unload of the first: the extra scene becomes active.
  auto add = sm.loadSceneAsync("Extra", LoadSceneMode::Additive);
  engine_->runFrames(2);
  ASSERT_TRUE(add->isDone());
  EXPECT_EQ(sm.sceneCount(), 2u);
  // Cleared here so that "root.destroy" can only stem from the unload below.
  journal().clear();
  auto un = sm.unloadSceneAsync("Level");
  std::vector<std::string> order;
  un->onCompleted([&](AsyncOperation&) { order.push_back("unloaded"); });
  engine_->runFrame();
  EXPECT_NE(std::find(journal().begin(), journal().end(), "root.destroy"), journal().end());
  // Objects are destroyed in the first frame, but completion is reported in the second, so a
  // completion callback finds the scene's objects already gone.
  EXPECT_TRUE(order.empty());
  engine_->runFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"unloaded"}));
  EXPECT_EQ(sm.activeScene()->name(), "Extra");
}

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
  auto& sm = engine_->scenes();
  sm.loadScene("Level");
  Object* keeper = Object::create("Keeper");
  // Has to come before the next load, which would otherwise take Keeper away together with Level.
  keeper->dontDestroyOnLoad();
  // A weak reference can be asked about Root after its destruction, where a raw pointer would
  // dangle.
  WeakRef<Object> root(sm.find("Root"));
  sm.loadScene("Extra");
  engine_->runFrame();
  EXPECT_FALSE(root.get());
  // Keeper survives without its old scene being counted: Extra is the one scene left.
  EXPECT_EQ(sm.sceneCount(), 1u);
  EXPECT_EQ(sm.find("Keeper"), keeper);
}

TEST_F(SceneTest, FindObjectsOfTypeIncludesInactiveInStableOrder) {
  engine_->scenes().loadScene("Level");
  auto tags = [](const std::vector<Probe*>& ps) {
    std::vector<std::string> t;
    for (auto* p : ps) t.push_back(p->tag);
    return t;
  };
  // Results follow the order of the file, parents before children. Passing true slots "hidden" in
  // between "root" and "enemy" instead of appending it.
  EXPECT_EQ(tags(engine_->scenes().findObjectsOfType<Probe>()), (std::vector<std::string>{"root", "enemy", "other"}));
  EXPECT_EQ(tags(engine_->scenes().findObjectsOfType<Probe>(true)),
            (std::vector<std::string>{"root", "hidden", "enemy", "other"}));
}

TEST_F(SceneTest, TemplateInstancesUnderAParentAndCopiesOfLiveObjects) {
  Object* parent = Object::create("Parent");
  parent->transform().setPosition({10, 0, 0});
  // The position passed in is a world position: under a parent at (10, 0, 0) the instance still
  // reports (1, 2, 3).
  Object* e = instantiate(*engine_->assets().loadTemplate("templates/Enemy"), {1, 2, 3}, math::identity(),
                          &parent->transform());
  EXPECT_EQ(e->transform().parent(), &parent->transform());
  EXPECT_EQ(e->transform().position(), Vec3(1, 2, 3));
  ASSERT_NE(e->getComponent<Probe>(), nullptr);
  EXPECT_EQ(e->getComponent<Probe>()->tag, "enemy");
  // With identity rotation the child's offset simply adds up: (1 + 0.5, 2 + 1, 3 + 0).
  EXPECT_EQ(e->transform().find("Weapon")->position(), Vec3(1.5f, 3, 3));

  // Before-awake hook sees the tree asleep (where injection happens).
  bool sawAsleep = false;
  int id = engine_->beforeAwake.subscribe([&](const std::vector<Object*>& roots) {
    // An empty journal inside the hook means that no Probe has been woken yet, which is why the
    // journal is cleared before instantiate runs.
    sawAsleep = !roots.empty() && journal().empty();
  });
  journal().clear();
  Object* copy = instantiate(*e, nullptr);
  // The handler captures a local by reference, so it must not outlive this test.
  engine_->beforeAwake.unsubscribe(id);
  EXPECT_TRUE(sawAsleep);
  EXPECT_EQ(copy->getComponent<Probe>()->tag, "enemy");
  EXPECT_NE(copy->transform().find("Weapon"), nullptr);
  EXPECT_EQ(copy->transform().position(), e->transform().position());
  // One awake followed by one enable: Weapon carries no Probe and adds nothing.
  EXPECT_EQ(journal(), (std::vector<std::string>{"enemy.awake", "enemy.enable"}));
}

// The name serves as file name, scene name and trace label, and the error message must contain it.
struct BrokenCase {
  const char* name;
  const char* json;
  const char* expected;  // fragment of the error
};

TEST_F(SceneTest, BrokenFilesFailNamingTheFaultAndLeaveNothing) {
  const BrokenCase cases[] = {
      {"broken_json", R"({"objects": [)", "broken JSON"},
      {"unknown_type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "unknown component type 'Nope'"},
      {"wrong_field_type", R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "fieldOfView": "wide"}]}]})",
       "object 'Cam' component 'Camera' field 'fieldOfView': expected a number"},
      {"missing_ref", R"({"objects": [{"name": "A", "components": [{"type": "RefHolder", "target": {"ref": 9}}]}]})",
       "no object with id 9"},
      {"missing_template", R"({"objects": [{"name": "A", "template": "templates/Missing"}]})", "Missing.json"},
      {"bad_children", R"({"objects": [{"name": "A", "children": 3}]})", "field 'children': expected an array"},
      {"nested_error", R"({"objects": [{"name": "A", "children": [{"name": "B", "transform": {"position": [1, 2]}}]}]})",
       "object 'A/B' field 'position'"},
      {"not_an_object", R"([1, 2, 3])", "must be a JSON object"},
  };
  // Gives the missing_ref case a component with an object reference. It has to be registered
  // before the loop, or that case would fail with an unknown component type instead.
  struct RefHolder : Component {
    Object* target = nullptr;
  };
  ComponentRegistry::instance().add<RefHolder>(
      "RefHolder", [](RefHolder& r, const FieldReader& f) { f.readObject("target", r.target); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(std::string("scenes/") + c.name + ".json", c.json);
    // Counted anew for each case, so objects left behind by a half-finished load show up as a
    // difference.
    size_t before = engine_->objects().count();
    journal().clear();
    try {
      engine_->scenes().loadScene(c.name, LoadSceneMode::Additive);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "loaded a broken file";
    } catch (const LoadError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.name), std::string::npos) << "names the file: " << msg;
    }
    EXPECT_EQ(engine_->objects().count(), before);
    EXPECT_EQ(engine_->scenes().getSceneByName(c.name), nullptr);
    EXPECT_TRUE(journal().empty());
  }
  // The asynchronous path reports the same failure through its operation.
  LogCapture logs;
  // The loop above has already written this file. Here the fault does not leave runFrames as an
  // exception: the operation ends as done and failed, so isDone alone doesn't mean success.
  auto op = engine_->scenes().loadSceneAsync("unknown_type");
  engine_->runFrames(3);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("unknown component type"), std::string::npos);
}

TEST_F(SceneTest, ReleaseUnusedAssetsDropsOnlyUnreferencedOnes) {
  // Holding the result keeps the template referenced, whereas the result of loadJson below is
  // dropped at once and only the cache still has it.
  auto held = engine_->assets().loadTemplate("templates/Enemy");
  engine_->scenes().loadScene("Level");
  engine_->assets().loadJson("scenes/Extra");
  EXPECT_TRUE(engine_->assets().isCached("scenes/Extra"));
  auto op = engine_->assets().unloadUnusedAssets();
  engine_->runFrame();
  EXPECT_TRUE(engine_->assets().isCached("scenes/Extra")) << "completes in a later frame";
  engine_->runFrame();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(engine_->assets().isCached("scenes/Extra"));
  EXPECT_TRUE(engine_->assets().isCached("templates/Enemy"));
}

TEST_F(SceneTest, AssetPathsCannotLeaveTheAssetsFolder) {
  // One path climbs out with "..", the other is absolute; both are refused with a LoadError.
  EXPECT_THROW(engine_->assets().loadJson("../etc/passwd"), LoadError);
  EXPECT_THROW(engine_->assets().loadJson("/etc/passwd"), LoadError);
}

TEST_F(SceneTest, NamedOperationsAreCalledThroughTheRegistry) {
  Object* o = Object::create("O");
  auto& p = o->addComponent<Probe>();
  auto& reg = ComponentRegistry::instance();
  journal().clear();
  EXPECT_TRUE(reg.invoke(p, "SetTag", std::string("renamed")));
  // The return value counts the components that handled the message; an unknown name gives 0
  // rather than an exception.
  EXPECT_EQ(reg.sendMessage(*o, "Ping"), 1);
  EXPECT_EQ(reg.sendMessage(*o, "NoSuchOp"), 0);
  EXPECT_EQ(journal(), (std::vector<std::string>{"renamed.ping"}));
  // SetTag takes a string, and an int argument is rejected instead of converted.
  EXPECT_THROW(reg.invoke(p, "SetTag", 3), std::invalid_argument);
}

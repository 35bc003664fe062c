// Scene operations queued together, template instances with overrides and ids, copies, asset release.
#include "engine/core/assets.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::journal;
using testing_support::Probe;

namespace {
// Holds what a scene file refers to: a component of the same file, an object and a template.
struct Linker : Component {
  // Plain pointers into the scene, filled in from the ids in the file. They own nothing and are
  // not meant to outlive what they point to.
  Probe* probe = nullptr;
  Object* target = nullptr;
  // Shared ownership is what keeps an asset in use: the release test below depends on this pointer
  // holding the template.
  std::shared_ptr<TemplateAsset> spawn;
  std::shared_ptr<Material> material;
};

bool near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }
}  // namespace

class SceneOps : public testing_support::CoreTest {
 protected:
  // The base set-up goes first, since the files below are written under the fixture's root_.
  void SetUp() override {
    CoreTest::SetUp();
    // The function runs for each Linker that a file declares. Fields may be left out, as in the
    // Holder scene below, which gives only spawn.
    ComponentRegistry::instance().add<Linker>("Linker", [](Linker& l, const FieldReader& f) {
      f.readComponent("probe", l.probe);
      f.readObject("target", l.target);
      f.readAsset("spawn", l.spawn);
      f.readAsset("material", l.material);
    });
    // The template has a tag, a position, a component and a child, so tests can tell what an
    // instance overrides from what it inherits.
    write("templates/Enemy.json", R"({"object": {"name": "Enemy", "tag": "Foe", "transform": {"position": [0, 0, 5]},
      "components": [{"type": "Probe", "tag": "enemy"}], "children": [{"name": "Weapon"}]}})");
    std::filesystem::create_directories(root_ / "materials");
    write("materials/Stone.json", R"({"type": "Material", "name": "Stone", "color": "#808080", "texture": "stone"})");
    write("scenes/A.json", R"({"objects": [{"name": "InA", "components": [{"type": "Probe", "tag": "a"}]}]})");
    write("scenes/B.json", R"({"objects": [{"name": "InB", "components": [{"type": "Probe", "tag": "b"}]}]})");
  }
  // Loading `json` as scene `name` fails with `expected` in the message and leaves no object behind.
  void expectLoadFails(const std::string& name, const char* json, const char* expected) {
    SCOPED_TRACE(name);
    write("scenes/" + name + ".json", json);
    size_t before = engine_->objects().count();
    try {
      // Loaded additively, so no other scene is replaced and the count before and after can be
      // compared.
      engine_->scenes().loadScene(name, LoadSceneMode::Additive);
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine_->objects().count(), before);
  }
  // Keeps the order of loadedScenes, which the expected lists below depend on.
  std::vector<std::string> sceneNames() {
    std::vector<std::string> out;
    for (Scene* s : engine_->scenes().loadedScenes()) out.push_back(s->name());
    return out;
  }
};

TEST_F(SceneOps, OperationsQueuedInOneFrameRunInRequestOrder) {
  struct Case {
    const char* name;
    // Queues its operations without running a frame and returns them in request order, so an
    // operation's index is its place in the queue.
    std::function<std::vector<AsyncOperationPtr>(SceneManager&)> queue;
    std::vector<std::string> scenesAfter;
    std::vector<bool> failed;
  } cases[] = {
      {"two single loads: the last wins",
       [](SceneManager& sm) { return std::vector{sm.loadSceneAsync("A"), sm.loadSceneAsync("B")}; }, {"B"}, {false, false}},
      {"load then additive",
       [](SceneManager& sm) { return std::vector{sm.loadSceneAsync("A"), sm.loadSceneAsync("B", LoadSceneMode::Additive)}; },
       {"A", "B"}, {false, false}},
      {"load then unload of the same scene",
       [](SceneManager& sm) { return std::vector{sm.loadSceneAsync("A", LoadSceneMode::Additive), sm.unloadSceneAsync("A")}; },
       {}, {false, false}},
      {"unload of a scene never asked for fails", [](SceneManager& sm) { return std::vector{sm.unloadSceneAsync("Nope")}; },
       {}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left behind, so that scenesAfter can list all the loaded scenes.
    engine_->scenes().unloadAll();
    std::vector<std::string> reported;
    auto ops = c.queue(engine_->scenes());
    // The index is copied into the callback because the loop variable is gone when it runs. The
    // callback is expected for a failed operation too, as the last case needs its report.
    for (size_t i = 0; i < ops.size(); ++i)
      ops[i]->onCompleted([&reported, i](AsyncOperation&) { reported.push_back(std::to_string(i)); });
    engine_->runFrames(5);
    EXPECT_FALSE(engine_->scenes().hasPendingOperations());
    EXPECT_EQ(sceneNames(), c.scenesAfter);
    // In the third case the unload succeeds although the scene was not loaded when it was asked
    // for: the load ahead of it in the queue has run by then.
    for (size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i]->failed(), c.failed[i]) << i << ": " << ops[i]->error();
    std::vector<std::string> inOrder;
    for (size_t i = 0; i < ops.size(); ++i) inOrder.push_back(std::to_string(i));
    EXPECT_EQ(reported, inOrder) << "completions are reported in request order";
  }
}

TEST_F(SceneOps, SingleLoadKeepsDontDestroyOnLoadObjectsWithTheirChildren) {
  auto& sm = engine_->scenes();
  sm.loadScene("A");
  Object* keeper = Object::create("Keeper");
  Object* kid = Object::create("Kid", &keeper->transform());
  kid->addComponent<Probe>().tag = "kid";
  // Only the root is marked. The child moves along because it belongs to the same hierarchy.
  keeper->dontDestroyOnLoad();
  auto op = sm.loadSceneAsync("B");
  engine_->runFrames(3);
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(sceneNames(), (std::vector<std::string>{"B"}));
  // The same pointer as before the load, so the object was kept and not made anew.
  EXPECT_EQ(sm.find("Kid"), kid);
  EXPECT_EQ(kid->scene(), &sm.dontDestroyOnLoadScene());
  EXPECT_GT(kid->getComponent<Probe>()->updates, 0) << "kept objects keep updating";
  // The kid's probe and the one from B. The probe from A must be gone.
  EXPECT_EQ(sm.findObjectsOfType<Probe>().size(), 2u);
}

TEST_F(SceneOps, TemplateInstancesTakeOverridesAndIdsForReferences) {
  // Ids belong to the file, and objects and components draw on the same numbers. A reference may
  // name a component by its own id, as with 7, or an object together with a component type, as
  // Looker does with 1.
  write("scenes/Level.json", R"({"objects": [
      {"id": 1, "template": "templates/Enemy", "name": "Boss", "active": false, "transform": {"position": [1, 2, 3]}},
      {"id": 2, "name": "Brain", "components": [
        {"type": "Probe", "tag": "brain", "id": 7},
        {"type": "Linker", "probe": {"ref": 7}, "target": {"ref": 1}, "spawn": "templates/Enemy",
         "material": "materials/Stone"}]},
      {"name": "Looker", "components": [{"type": "Linker", "probe": {"ref": 1, "component": "Probe"}}]}]})");
  Scene& s = engine_->scenes().loadScene("Level");
  Object* boss = s.findRoot("Boss");
  ASSERT_NE(boss, nullptr);
  // Boss is inactive, and the references to it and to its probe are still resolved.
  EXPECT_FALSE(boss->activeSelf());
  EXPECT_EQ(boss->tag(), "Foe") << "what the instance does not override comes from the template";
  // The instance's position replaces the template's (0, 0, 5) and is not added to it.
  EXPECT_TRUE(near(boss->transform().position(), {1, 2, 3}));
  EXPECT_NE(boss->transform().find("Weapon"), nullptr);
  auto* brain = s.findRoot("Brain")->getComponent<Linker>();
  EXPECT_EQ(brain->probe, s.findRoot("Brain")->getComponent<Probe>()) << "a component of the same file by its id";
  EXPECT_EQ(brain->target, boss);
  ASSERT_TRUE(brain->spawn && brain->material);
  // The file names the template without the extension and this call with it. Both must lead to the
  // same cached asset.
  EXPECT_EQ(brain->spawn, engine_->assets().loadTemplate("templates/Enemy.json")) << "one file, cached once";
  EXPECT_EQ(brain->material->texture, "stone");
  // Hex 80 is 128, so each channel is 128 / 255. Six digits leave the alpha at 1.
  EXPECT_EQ(brain->material->color, Color(128 / 255.f, 128 / 255.f, 128 / 255.f, 1));
  // Resolved through the object's id and the component's type, as this probe has no id of its own.
  EXPECT_EQ(s.findRoot("Looker")->getComponent<Linker>()->probe, boss->getComponent<Probe>());
}

TEST_F(SceneOps, IdsAndMaterialsThatCannotBeTrustedFailTheLoad) {
  const struct {
    const char* name;
    const char* json;
    const char* expected;
  } cases[] = {
      {"dup_object_id", R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})", "object 'B' field 'id': id 1 is used twice"},
      {"object_and_component_id", R"({"objects": [{"id": 3, "name": "A", "components": [{"type": "Probe", "id": 3}]}]})",
       "id 3 is used twice"},
      {"instance_id_text", R"({"objects": [{"id": "x", "template": "templates/Enemy"}]})", "field 'id': expected an integer"},
      {"bad_material", R"({"objects": [{"name": "A", "components": [{"type": "Linker", "material": "materials/Bad"}]}]})",
       "Bad.json field 'color': expected a colour"},
      {"signed_colour", R"({"objects": [{"name": "A", "components": [{"type": "Linker", "material": "materials/Signed"}]}]})",
       "Signed.json field 'color': expected a colour"},
  };
  // Both materials are written before the loop, since the scenes in the table refer to them.
  write("materials/Bad.json", R"({"type": "Material", "color": "grey"})");
  // As long as a valid six-digit colour but with a sign among the digits, so checking the length
  // or using a number parser that takes signs would let it through.
  write("materials/Signed.json", R"({"type": "Material", "color": "#-12345"})");
  for (const auto& c : cases) expectLoadFails(c.name, c.json, c.expected);
}

TEST_F(SceneOps, ReleaseKeepsWhatALoadedSceneStillHoldsAndDropsItAfterTheUnload) {
  write("scenes/Holder.json", R"({"objects": [{"name": "H", "components": [{"type": "Linker", "spawn": "templates/Enemy"}]}]})");
  auto& sm = engine_->scenes();
  auto& assets = engine_->assets();
  sm.loadScene("Holder", LoadSceneMode::Additive);
  instantiate("templates/Enemy");
  // The release is an operation that needs frames to run, so the helper waits for it before
  // anything is checked.
  auto release = [&] {
    auto op = assets.unloadUnusedAssets();
    engine_->runFrames(2);
    EXPECT_TRUE(op->isDone());
  };
  release();
  EXPECT_TRUE(assets.isCached("templates/Enemy")) << "the scene's component still refers to it";
  auto again = instantiate("templates/Enemy");
  EXPECT_EQ(again->name(), "Enemy");
  // Destroys the Linker and with it the reference to the template. The frames must run before the
  // next release, which would otherwise still find the asset in use.
  sm.unloadSceneAsync("Holder");
  engine_->runFrames(2);
  release();
  EXPECT_FALSE(assets.isCached("templates/Enemy"));
  // Being dropped from the cache is not final: the file is read again when next needed.
  EXPECT_NE(instantiate("templates/Enemy"), nullptr) << "a dropped asset loads again on demand";
}

TEST_F(SceneOps, CopiesOfAChildKeepOrDropItsWorldPose) {
  Object* parent = Object::create("Parent");
  parent->transform().setPosition({10, 0, 0});
  // A quarter turn about y takes the local z axis to world x, so the child's local offset of 2 is
  // added to the parent's 10.
  parent->transform().setEulerAngles({0, 90, 0});
  Object* original = Object::create("Original", &parent->transform());
  original->transform().setLocalPosition({0, 0, 2});  // world (12, 0, 0)
  original->addComponent<Probe>();
  Object* other = Object::create("Other");
  other->transform().setPosition({0, 5, 0});

  const struct {
    const char* name;
    Transform* parent;
    bool worldStays;
    // With the local pose kept, the offset (0, 0, 2) is applied to the unturned parent at (0, 5,
    // 0), which gives (0, 5, 2).
    Vec3 world;
  } cases[] = {
      {"no parent: the original's world pose", nullptr, false, {12, 0, 0}},
      {"new parent, world pose kept", &other->transform(), true, {12, 0, 0}},
      {"new parent, local pose kept", &other->transform(), false, {0, 5, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* copy = instantiate(*original, c.parent, c.worldStays);
    EXPECT_EQ(copy->transform().parent(), c.parent);
    EXPECT_TRUE(near(copy->transform().position(), c.world));
    // Only the copy with its local pose kept faces along z, as its new parent is not turned. The
    // other two keep the original's facing along x.
    EXPECT_TRUE(near(copy->transform().forward(), c.parent && !c.worldStays ? Vec3(0, 0, 1) : Vec3(1, 0, 0)));
  }
  // Placed copies are placed before they wake.
  Vec3 seen(0);
  struct Recorder : Component {
    Vec3* out = nullptr;
    void awake() override { *out = transform().position(); }
  };
  ComponentRegistry::instance().add<Recorder>("Recorder");
  Object* src = Object::create("Src");
  // The source is inactive while the recorder is added, because awake writes through the pointer,
  // which is still null until the next line sets it.
  src->setActive(false);
  src->addComponent<Recorder>().out = &seen;
  src->setActive(true);
  // The source has already written its own position at the origin. The copy carries the same
  // pointer and writes over it when it wakes, so a copy placed after waking would not leave (4, 5,
  // 6).
  instantiate(*src, Vec3(4, 5, 6), math::identity());
  EXPECT_TRUE(near(seen, {4, 5, 6}));
}

TEST_F(SceneOps, ABadSettingNamesTheSceneFile) {
  write("scenes/Set.json", R"({"settings": {"navigation": {"agentRadius": "wide"}}, "objects": []})");
  // The load succeeds although the value has the wrong type: a setting is checked when it is read,
  // and the error must still name its file by then.
  Scene& s = engine_->scenes().loadScene("Set", LoadSceneMode::Additive);
  float radius = 0;
  try {
    s.setting("navigation").read("agentRadius", radius);
    ADD_FAILURE() << "read text as a number";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Set.json: object 'settings' field 'agentRadius'"), std::string::npos) << e.what();
  }
}

TEST_F(SceneOps, TemplateInstancesCanAddComponentsAndChildrenOfTheirFile) {
  // The linker on the instance refers to id 5, which the file declares only further down, so
  // references can point ahead. The id belongs to an object, and a component field given an object
  // takes the component of its own type.
  write("scenes/Added.json", R"({"objects": [
      {"id": 1, "name": "Target"},
      {"template": "templates/Enemy", "tag": "Boss",
       "components": [{"type": "Linker", "target": {"ref": 1}, "probe": {"ref": 5}}],
       "children": [{"id": 5, "name": "Shield", "components": [{"type": "Probe", "tag": "shield"}]}]}]})");
  Scene& s = engine_->scenes().loadScene("Added", LoadSceneMode::Additive);
  // The instance gives no name, so it keeps the template's.
  Object* enemy = s.findRoot("Enemy");
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->tag(), "Boss");
  auto* linker = enemy->getComponent<Linker>();
  ASSERT_NE(linker, nullptr);
  EXPECT_EQ(linker->target, s.findRoot("Target"));
  Transform* shield = enemy->transform().find("Shield");
  ASSERT_NE(shield, nullptr);
  EXPECT_EQ(linker->probe, shield->object().getComponent<Probe>());
  EXPECT_NE(enemy->transform().find("Weapon"), nullptr) << "the template's own children stay";
  // The template's probe is still the only one on the object. The shield's probe belongs to the
  // child and is not counted here.
  EXPECT_EQ(enemy->getComponents<Probe>().size(), 1u);

  const struct {
    const char* name;
    const char* json;
    const char* expected;
  } bad[] = {
      {"bad_active", R"({"objects": [{"template": "templates/Enemy", "active": "yes"}]})", "field 'active': expected true or false"},
      {"bad_added", R"({"objects": [{"template": "templates/Enemy", "name": "E", "components": [{"type": "Nope"}]}]})",
       "object 'E' component 'Nope'"},
  };
  // An instance's own fields are checked like those of a plain object, and the message names the
  // instance and not the template.
  for (const auto& c : bad) expectLoadFails(c.name, c.json, c.expected);

  // Templates that would nest for ever, or whose root is an instance itself.
  write("templates/Loop.json", R"({"object": {"name": "Loop", "children": [{"template": "templates/Loop2"}]}})");
  // The cycle runs through two files, so comparing a template only with its direct parent would
  // not find it.
  write("templates/Loop2.json", R"({"object": {"name": "Loop2", "children": [{"template": "templates/Loop"}]}})");
  // The template's root is itself an instance, which is refused even without a cycle.
  write("templates/Variant.json", R"({"object": {"template": "templates/Enemy"}})");
  expectLoadFails("loop", R"({"objects": [{"template": "templates/Loop"}]})", "templates contain themselves");
  expectLoadFails("variant", R"({"objects": [{"template": "templates/Variant"}]})", "can't be an instance of another template");
  // The same cycle is caught when the template is instantiated directly, without a scene load
  // around it.
  EXPECT_THROW(instantiate("templates/Loop"), LoadError);
}

// Life-cycle corner cases: hooks that change activity, destruction and removal while the frame runs.
#include <functional>

#include "engine/core/object.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::journal;
using testing_support::Probe;

namespace {
// Runs a test-given action in one of its hooks.
class Hook : public Probe {
 public:
  // An empty function is skipped. Each hook calls Probe's version first, so the hook's own journal
  // entry stands before whatever the action causes.
  std::function<void(Hook&)> onAwake, onEnabled, onDestroyed, onUpdate;
  void awake() override {
    Probe::awake();
    if (onAwake) onAwake(*this);
  }
  void onEnable() override {
    Probe::onEnable();
    if (onEnabled) onEnabled(*this);
  }
  void update() override {
    Probe::update();
    if (onUpdate) onUpdate(*this);
  }
  void onDestroy() override {
    Probe::onDestroy();
    if (onDestroyed) onDestroyed(*this);
  }
};

// The tag is set before the component is added, because on an active object awake and enable run
// inside addComponent and would otherwise be journaled under another tag. The object owns the
// component afterwards, and the returned reference lasts as long as the component does.
Hook& addHook(Object* o, const std::string& tag) {
  auto h = std::make_unique<Hook>();
  h->tag = tag;
  // Taken before the move, after which h is null. The component itself stays where it is in
  // memory.
  auto& ref = *h;
  journal().push_back("+" + tag);
  o->addComponent(std::move(h));
  return ref;
}

// Compares whole entries, so a hook is counted only under its exact tag.
size_t count(const std::string& entry) { return std::count(journal().begin(), journal().end(), entry); }
}  // namespace

class LifecycleCorners : public testing_support::CoreTest {};

TEST_F(LifecycleCorners, AnObjectActivatedInsideAnotherAwakeWakesOnceInOrder) {
  Object* sleeper = Object::create("Sleeper");
  // Both objects are switched off before their hooks are added, which holds back awake until the
  // test activates them.
  sleeper->setActive(false);
  addHook(sleeper, "s");
  Object* waker = Object::create("Waker");
  waker->setActive(false);
  addHook(waker, "w").onAwake = [&](Hook&) { sleeper->setActive(true); };
  journal().clear();
  waker->setActive(true);
  // The inner activation runs to its end inside the waker's awake, so both entries of s come
  // between w.awake and w.enable.
  EXPECT_EQ(journal(), (std::vector<std::string>{"w.awake", "s.awake", "s.enable", "w.enable"}));
  journal().clear();
  engine_->runFrame();
  // Start is not part of activation. It comes with the next frame, for the object woken from
  // inside another awake as well.
  EXPECT_EQ(count("s.start") + count("w.start"), 2u);
}

TEST_F(LifecycleCorners, SetActiveFalseInsideOnEnablePairsEnableWithDisable) {
  Object* o = Object::create("O");
  o->setActive(false);
  auto& h = addHook(o, "h");
  // Switches the object off while its own activation is still going on.
  h.onEnabled = [](Hook& self) { self.object().setActive(false); };
  journal().clear();
  o->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"h.awake", "h.enable", "h.disable"}));
  EXPECT_FALSE(o->activeSelf());
  engine_->runFrame();
  // The object ended up inactive, so the frame passes it by.
  EXPECT_EQ(h.updates, 0);
  // Without this the next activation would switch the object off again and add a disable to the
  // journal.
  h.onEnabled = nullptr;
  journal().clear();
  o->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"h.enable"})) << "awake runs once";
}

TEST_F(LifecycleCorners, ParentAndChildDestroyedInOneFrameEachDestroyOnce) {
  // Destroying the parent takes the child along, so the child is asked for twice in either order
  // and must still get a single onDestroy.
  struct Case {
    const char* name;
    bool childFirst;
  } cases[] = {{"child first", true}, {"parent first", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* parent = Object::create("Parent");
    Object* child = Object::create("Child", &parent->transform());
    addHook(parent, "parent");
    addHook(child, "child");
    journal().clear();
    if (c.childFirst) child->destroy();
    parent->destroy();
    if (!c.childFirst) child->destroy();
    engine_->runFrame();
    EXPECT_EQ(count("parent.destroy"), 1u);
    EXPECT_EQ(count("child.destroy"), 1u);
    EXPECT_EQ(count("child.update"), 0u) << "pending objects no longer update";
    // An empty store also means that the next case starts with nothing left over from this one.
    EXPECT_EQ(engine_->objects().count(), 0u);
  }
}

TEST_F(LifecycleCorners, AComponentRemovedInTheFrameItsObjectGoesStillGetsItsDestroy) {
  struct Case {
    const char* name;
    // Receives the object and the component to remove. The component may be freed before the act
    // returns, so the test looks only at the journal afterwards.
    std::function<void(Object*, Component&)> act;
  } cases[] = {
      {"remove then destroy", [](Object* o, Component& c) { o->removeComponent(c); o->destroy(); }},
      {"destroy then remove", [](Object* o, Component& c) { o->destroy(); o->removeComponent(c); }},
      {"remove then unload the scene at once",
       [this](Object* o, Component& c) {
         o->removeComponent(c);
         // Takes the scene down at once instead of at the end of the frame, while the removed
         // component is still waiting for its own destruction.
         engine_->scenes().unloadAll();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = Object::create("O");
    auto& gone = addHook(o, "gone");
    // A second component that is not removed shows that the object's ordinary destruction still
    // reaches the rest.
    addHook(o, "stay");
    journal().clear();
    c.act(o, gone);
    engine_->runFrame();
    // The removal and the object's destruction both reach this component, so an exact count
    // catches a hook that runs twice as well as one that is lost.
    EXPECT_EQ(count("gone.disable"), 1u);
    EXPECT_EQ(count("gone.destroy"), 1u);
    EXPECT_EQ(count("stay.destroy"), 1u);
  }
}

TEST_F(LifecycleCorners, AComponentRemovedByASiblingsOnDestroyStillGetsItsOwn) {
  Object* o = Object::create("O");
  auto& first = addHook(o, "first");
  auto& second = addHook(o, "second");
  // Asks for the removal of a sibling while the object holding both is already being destroyed.
  // The sibling must neither be skipped nor be destroyed twice.
  first.onDestroyed = [&](Hook&) { o->removeComponent(second); };
  journal().clear();
  o->destroy();
  engine_->runFrame();
  EXPECT_EQ(count("second.destroy"), 1u);
}

TEST_F(LifecycleCorners, ObjectsMadeInOnDestroyDuringAnUnloadGoWithTheScene) {
  write("scenes/A.json", R"({"objects": [{"name": "Spawner", "components": [{"type": "Probe", "tag": "spawner"}]}]})");
  write("scenes/B.json", R"({"objects": [{"name": "Other"}]})");
  auto& sm = engine_->scenes();
  sm.loadScene("A");
  // The hook sits on an object of scene A, so its onDestroy runs in the middle of that scene's
  // unload.
  auto& hook = addHook(sm.find("Spawner"), "hook");
  // Weak references let the test ask afterwards whether the objects still exist without touching
  // freed memory.
  std::vector<WeakRef<Object>> made;
  hook.onDestroyed = [&](Hook&) {
    made.emplace_back(Object::create("Debris"));
    Object* kept = Object::create("Kept");
    // Both objects are made in the same hook. This call is the only difference between them, and
    // it decides which one survives.
    kept->dontDestroyOnLoad();
    made.emplace_back(kept);
  };
  sm.loadScene("B");  // single: A goes
  engine_->runFrame();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_FALSE(made[0].get()) << "debris of the unloaded scene must not outlive it";
  ASSERT_TRUE(made[1].get());
  EXPECT_EQ(made[1]->scene(), &sm.dontDestroyOnLoadScene());
  EXPECT_EQ(sm.activeScene()->name(), "B");
  EXPECT_EQ(sm.find("Debris"), nullptr);
}

TEST_F(LifecycleCorners, ASceneLoadedAtOnceFromAnUpdateDoesNotBreakTheWalk) {
  // Second comes after First in the file, so the walk still has an object of A ahead of it when
  // First's update replaces the scene.
  write("scenes/A.json", R"({"objects": [{"name": "First"}, {"name": "Second", "components": [{"type": "Probe"}]}]})");
  write("scenes/B.json", R"({"objects": [{"name": "Next", "components": [{"type": "Probe", "tag": "next"}]}]})");
  auto& sm = engine_->scenes();
  sm.loadScene("A");
  addHook(sm.find("First"), "loader").onUpdate = [&](Hook& self) {
    self.onUpdate = nullptr;
    sm.loadScene("B");  // frees the caller's own scene mid-walk
  };
  // The first frame runs the load and the second is the first full frame of B, hence the single
  // update expected of Next.
  engine_->runFrames(2);
  ASSERT_NE(sm.find("Next"), nullptr);
  EXPECT_EQ(sm.find("Next")->getComponent<Probe>()->updates, 1) << "the new scene updates from the next frame";
}

TEST_F(LifecycleCorners, SetParentToNoneKeepsTheObjectInItsOwnScene) {
  write("scenes/Extra.json", R"({"objects": [{"name": "Holder", "children": [{"name": "Child"}]}]})");
  auto& sm = engine_->scenes();
  // Main is made first and stays active through the additive load. An object that loses its parent
  // could therefore land in Main by mistake, which the checks below would show.
  Scene& main = sm.createScene("Main");
  Scene& extra = sm.loadScene("Extra", LoadSceneMode::Additive);
  ASSERT_EQ(sm.activeScene(), &main);
  Transform* child = extra.findRoot("Holder")->transform().find("Child");
  child->setParent(nullptr);
  EXPECT_EQ(child->object().scene(), &extra);
  EXPECT_NE(extra.findRoot("Child"), nullptr);
  WeakRef<Object> ref(&child->object());
  // The child is now a root of Extra, no longer reached through Holder, and must still be
  // destroyed with the scene.
  sm.unloadSceneAsync("Extra");
  engine_->runFrames(2);
  EXPECT_FALSE(ref.get()) << "it goes with its scene";
}

TEST_F(LifecycleCorners, ObjectsMadeWhileASceneWakesJoinThatScene) {
  struct Spawner : Component {
    void awake() override { Object::create("FromAwake"); }
  };
  // The scene file names the component by its type, so the type has to be registered before the
  // file is loaded.
  ComponentRegistry::instance().add<Spawner>("Spawner");
  write("scenes/Old.json", R"({"objects": [{"name": "Old"}]})");
  write("scenes/New.json", R"({"objects": [{"name": "S", "components": [{"type": "Spawner"}]}]})");
  auto& sm = engine_->scenes();
  sm.loadScene("Old");
  // A second way to make objects during a load: the subscriber runs as part of loadScene, before
  // the new scene is returned.
  int id = sm.sceneLoaded.subscribe([](Scene&) { Object::create("FromLoadedEvent"); });
  for (LoadSceneMode mode : {LoadSceneMode::Single, LoadSceneMode::Additive}) {
    SCOPED_TRACE(mode == LoadSceneMode::Single ? "single" : "additive");
    Scene& fresh = sm.loadScene("New", mode);
    engine_->runFrame();
    for (const char* name : {"FromAwake", "FromLoadedEvent"}) {
      // The search covers only the roots of the new scene, so an object that landed in any other
      // scene is not found here.
      Object* o = fresh.findRoot(name);
      ASSERT_NE(o, nullptr) << name << " is lost with the scene it landed in";
      EXPECT_EQ(o->scene(), &fresh);
    }
    // The unload is carried out by the frames that follow, so the additive round begins without
    // the scene of the single round.
    sm.unloadSceneAsync(fresh);
    engine_->runFrames(2);
  }
  // The subscriber makes an object at each scene load, so it is taken off once both modes have
  // run.
  sm.sceneLoaded.unsubscribe(id);
}

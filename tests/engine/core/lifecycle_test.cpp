/*
 * Takes single objects and small hierarchies through whole frames and checks which hooks ran, in
 * what order and how often. Probe components write entries such as a.update into a shared journal,
 * and runFrame drives the engine on. Activation and switching off show up in the journal at once,
 * while start waits for the next frame, and destruction and component removal wait for the end of
 * the current one. Since the journal keeps growing, it is cleared after the set-up wherever an
 * exact list is compared later.
 */
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::journal;
using testing_support::Probe;

class Lifecycle : public testing_support::CoreTest {};

TEST_F(Lifecycle, OrderAcrossFramesWithDestroyRequestedInsideUpdate) {
  Object* o = Object::create("A");
  auto& p = o->addComponent<Probe>();
  p.tag = "a";  // set after awake/enable ran; the journal says "p" for those
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.awake", "p.enable"}));
  journal().clear();
  engine_->runFrame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.start", "a.update", "a.late"}));
  journal().clear();
  // The probe now asks for its object's destruction from inside its own update, in the middle of
  // the walk over the objects.
  p.destroySelfInUpdate = true;
  engine_->runFrame();
  // The destroy waits for the end of the frame; late update no longer runs for it.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a.update", "a.disable", "a.destroy"}));
  journal().clear();
  // One more frame shows that nothing is called for the object once it is gone.
  engine_->runFrame();
  EXPECT_TRUE(journal().empty());
}

TEST_F(Lifecycle, DestroyTakesChildrenAndExpiresWeakRefs) {
  Object* parent = Object::create("Parent");
  Object* child = Object::create("Child", &parent->transform());
  auto& pc = child->addComponent<Probe>();
  pc.tag = "child";
  WeakRef<Object> weakChild(child);
  parent->destroy();
  EXPECT_TRUE(weakChild.get());  // still there until the end of the frame
  engine_->runFrame();
  EXPECT_FALSE(weakChild.get());
  // The child was never destroyed by name; its hook runs because its parent goes.
  EXPECT_NE(std::find(journal().begin(), journal().end(), "child.destroy"), journal().end());
}

TEST_F(Lifecycle, ExceptionInOneUpdateIsLoggedAndTheNextFrameRuns) {
  // Made before the frames run, so that it is there when the error is logged.
  LogCapture logs;
  Object* a = Object::create("A");
  auto& bad = a->addComponent<Probe>();
  bad.tag = "bad";
  bad.throwInUpdate = true;
  auto& good = Object::create("B")->addComponent<Probe>();
  good.tag = "good";
  engine_->runFrames(3);
  // The count reaches 3 although the update throws, so a component is not switched off for an
  // exception.
  EXPECT_EQ(bad.updates, 3);
  // The probe on the other object keeps pace, so the exception does not end the frame for the rest
  // either.
  EXPECT_EQ(good.updates, 3);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "boom in bad"));
}

TEST_F(Lifecycle, ActivationFollowsTheHierarchy) {
  Object* root = Object::create("Root");
  Object* mid = Object::create("Mid", &root->transform());
  root->setActive(false);
  journal().clear();
  // The leaf is made under a branch that is already inactive, two levels below the object that was
  // switched off.
  Object* leaf = Object::create("Leaf", &mid->transform());
  auto& p = leaf->addComponent<Probe>();
  p.tag = "leaf";
  EXPECT_TRUE(journal().empty()) << "no awake while the parent is inactive";
  EXPECT_FALSE(leaf->activeInHierarchy());
  // activeSelf is the object's own flag and ignores its parents; activeInHierarchy needs the whole
  // chain up to the root to be active.
  EXPECT_TRUE(leaf->activeSelf());

  root->setActive(true);
  // The awake held back at creation runs now, just before the first enable.
  EXPECT_EQ(journal(), (std::vector<std::string>{"leaf.awake", "leaf.enable"}));
  journal().clear();
  mid->setActive(false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"leaf.disable"}));
  engine_->runFrame();
  EXPECT_EQ(p.updates, 0);
  journal().clear();
  mid->setActive(true);
  p.setEnabled(false);
  // Coming back gives enable without a second awake, and switching off the component alone gives
  // the same disable as switching off an object above it.
  EXPECT_EQ(journal(), (std::vector<std::string>{"leaf.enable", "leaf.disable"}));
  engine_->runFrame();
  EXPECT_EQ(p.updates, 0);
  p.setEnabled(true);
  engine_->runFrame();
  // Updates need both an active hierarchy and an enabled component. This is the first frame in
  // which the probe had both.
  EXPECT_EQ(p.updates, 1);
}

TEST_F(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
  struct Spawner : Component {
    void update() override {
      // Without the flag every update would add another probe.
      if (!done) {
        done = true;
        object().addComponent<Probe>().tag = "late";
      }
    }
    bool done = false;
  };
  Object* o = Object::create("S");
  o->addComponent<Spawner>();
  engine_->runFrame();
  auto* p = o->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  // Lookups find the new component at once, but the frame in which it was added does not update
  // it.
  EXPECT_EQ(p->updates, 0);
  engine_->runFrame();
  EXPECT_EQ(p->updates, 1);
}

TEST_F(Lifecycle, RemoveComponentIsDeferredAndLookupsSkipIt) {
  Object* o = Object::create("O");
  auto& p = o->addComponent<Probe>();
  p.tag = "x";
  o->removeComponent(p);
  // The component is still alive here, as its hooks have not run yet, but lookups already treat it
  // as gone.
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);
  journal().clear();
  engine_->runFrame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"x.disable", "x.destroy"}));
  EXPECT_TRUE(o->components().empty());
}

TEST_F(Lifecycle, ComponentLookupsInParentsAndChildren) {
  Object* root = Object::create("Root");
  Object* a = Object::create("A", &root->transform());
  Object* b = Object::create("B", &a->transform());
  auto& rootProbe = root->addComponent<Probe>();
  auto& bProbe = b->addComponent<Probe>();
  // The search begins at the object itself, so b finds its own probe, while a has none and finds
  // the one on its parent.
  EXPECT_EQ(b->getComponentInParent<Probe>(), &bProbe);
  EXPECT_EQ(a->getComponentInParent<Probe>(), &rootProbe);
  a->setActive(false);
  // With a switched off, b is inactive in the hierarchy too, so only the root's probe counts
  // unless inactive objects are asked for.
  EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 2u);
  // Asking for the base type matches derived components, and the object itself comes before its
  // children.
  EXPECT_EQ(root->getComponentInChildren<Component>(), &rootProbe);
}

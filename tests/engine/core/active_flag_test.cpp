// isActiveAndEnabled is a flag the component keeps; every change of activity, enabling, parenting or
// destruction must leave it equal to the answer worked out from the hierarchy, hooks included.
#include <functional>

#include "engine/core/instantiate.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::Probe;

namespace {

// Active in the hierarchy, walked up from the object: what the flag must say once the call is over.
bool expectedFromTree(const Component& c) {
  if (!c.attached() || !c.enabled() || c.destroyed()) return false;
  for (const Transform* t = &c.object().transform(); t; t = t->parent())
    if (!t->object().activeSelf()) return false;
  return true;
}

// Inside a hook, the hierarchy is mid-change (children of a deactivated parent still read active until
// their turn): the flag must match what the object says at that moment.
bool expectedNow(const Component& c) {
  return c.attached() && c.enabled() && !c.destroyed() && c.object().activeInHierarchy();
}

// What the watchers' hooks saw; kept outside them, since hooks of destroyed ones count too.
struct Tally {
  int checks = 0;
  int stale = 0;
};

// Checks every component it knows from inside its own hooks.
class Watcher : public Probe {
 public:
  std::vector<const Component*>* all = nullptr;
  Tally* tally = nullptr;
  std::function<void(Watcher&)> onDisabled;
  bool live = false;  // between its onEnable and its onDisable
  void check() {
    if (!all) return;
    for (const Component* c : *all) {
      ++tally->checks;
      if (c->isActiveAndEnabled() != expectedNow(*c)) ++tally->stale;
    }
  }
  void onEnable() override {
    live = true;
    check();
  }
  void onDisable() override {
    live = false;
    check();
    if (onDisabled) onDisabled(*this);
  }
  void onDestroy() override { check(); }
};

}  // namespace

class ActiveFlag : public testing_support::CoreTest {
 public:  // the steps below reach the tree through a reference
  // Root -> Mid -> Leaf, and an inactive root Away; each object has two watchers.
  void SetUp() override {
    CoreTest::SetUp();
    root = Object::create("Root");
    mid = Object::create("Mid", &root->transform());
    leaf = Object::create("Leaf", &mid->transform());
    away = Object::create("Away");
    away->setActive(false);
    for (Object* o : {root, mid, leaf, away})
      for (int k = 0; k < 2; ++k) add(*o);
  }
  Watcher& add(Object& o) {
    auto& w = o.addComponent<Watcher>();
    w.all = &tracked;
    w.tally = &tally;
    tracked.push_back(&w);
    watchers.push_back(&w);
    return w;
  }
  void TearDown() override {
    tracked.clear();  // the engine's teardown frees them in turn
    CoreTest::TearDown();
  }
  void runFrame() { engine_->runFrame(); }
  Watcher& first(Object* o) { return *o->getComponent<Watcher>(); }
  void expectAllMatch(const std::string& step) {
    for (const Component* c : tracked)
      EXPECT_EQ(c->isActiveAndEnabled(), expectedFromTree(*c)) << "after " << step << " on '" << c->object().name() << "'";
    for (Watcher* w : watchers) {
      EXPECT_EQ(w->live, w->isActiveAndEnabled()) << "enable and disable hooks out of step after " << step << " on '"
                                                  << w->object().name() << "'";
    }
    EXPECT_EQ(tally.stale, 0) << "a hook saw a stale flag by " << step;
  }
  Object *root, *mid, *leaf, *away;
  std::vector<const Component*> tracked;
  std::vector<Watcher*> watchers;
  Tally tally;
};

TEST_F(ActiveFlag, FollowsActivityEnablingAndParenting) {
  struct Step {
    const char* name;
    std::function<void(ActiveFlag&)> run;
  };
  const Step steps[] = {
      {"a fresh tree", [](ActiveFlag&) {}},
      {"the root deactivated", [](ActiveFlag& f) { f.root->setActive(false); }},
      {"the root reactivated", [](ActiveFlag& f) { f.root->setActive(true); }},
      {"a component disabled", [](ActiveFlag& f) { f.first(f.mid).setEnabled(false); }},
      {"moved under an inactive root", [](ActiveFlag& f) { f.mid->transform().setParent(&f.away->transform()); }},
      {"enabled while under it", [](ActiveFlag& f) { f.first(f.mid).setEnabled(true); }},
      {"the inactive root activated", [](ActiveFlag& f) { f.away->setActive(true); }},
      {"it deactivated again", [](ActiveFlag& f) { f.away->setActive(false); }},
      {"moved back", [](ActiveFlag& f) { f.mid->transform().setParent(&f.root->transform(), false); }},
      {"a leaf off, its root off, the leaf on",
       [](ActiveFlag& f) {
         f.leaf->setActive(false);
         f.root->setActive(false);
         f.leaf->setActive(true);
       }},
      {"the root on", [](ActiveFlag& f) { f.root->setActive(true); }},
      {"taken out to be a root", [](ActiveFlag& f) { f.leaf->transform().setParent(nullptr); }},
      {"an inactive object under an active one", [](ActiveFlag& f) {
         f.leaf->setActive(false);
         f.leaf->transform().setParent(&f.mid->transform());
       }},
      {"a component added to the inactive one", [](ActiveFlag& f) { f.add(*f.leaf); }},
      {"the inactive one activated", [](ActiveFlag& f) { f.leaf->setActive(true); }},
      {"a component removed",
       [](ActiveFlag& f) {
         Watcher& gone = f.first(f.leaf);
         f.leaf->removeComponent(gone);
         EXPECT_FALSE(gone.isActiveAndEnabled());
         // It is freed at the end of the frame: no one reads it after this.
         std::erase(f.tracked, &gone);
         std::erase(f.watchers, &gone);
       }},
      {"a frame", [](ActiveFlag& f) { f.runFrame(); }},
      {"a component added and disabled in a hook while its object wakes",
       [](ActiveFlag& f) {
         f.first(f.mid).onDisabled = [&f](Watcher&) {
           f.add(*f.mid).setEnabled(false);
           f.add(*f.leaf);
         };
         f.root->setActive(false);
         f.first(f.mid).onDisabled = nullptr;
         f.root->setActive(true);
       }},
  };
  for (const Step& s : steps) {
    s.run(*this);
    expectAllMatch(s.name);
  }
}

TEST_F(ActiveFlag, HoldsWhenHooksDestroyAndDeactivate) {
  // Destroying the root's subtree from a hook: the disable and destroy hooks of the whole tree check
  // every flag as they run; a hook that deactivates the survivor from inside a destroy counts too.
  first(leaf).onDisabled = [this](Watcher&) { away->setActive(true); };
  first(mid).onDisabled = [this](Watcher&) { leaf->transform().setParent(&away->transform()); };
  root->setActive(false);
  expectAllMatch("hooks re-parenting and activating during a deactivation");
  root->setActive(true);
  first(root).onDisabled = [this](Watcher&) { away->setActive(false); };
  root->destroy();
  engine_->runFrame();
  EXPECT_GT(tally.checks, 0);
  // Only the survivors are left to check (Away, and Leaf under it).
  tracked.clear();
  watchers.clear();
  for (Object* o : {away, leaf})
    for (auto& c : o->components()) {
      tracked.push_back(c.get());
      watchers.push_back(static_cast<Watcher*>(c.get()));
    }
  expectAllMatch("the root destroyed");
  away->setActive(true);
  expectAllMatch("the survivor reactivated");
}

TEST_F(ActiveFlag, LoadedAndCopiedTreesStartRight) {
  tracked.clear();  // the load below frees the fixture's tree
  write("scenes/Flags.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Probe"}, {"type": "Probe", "enabled": false}],
     "children": [{"name": "B", "active": false, "components": [{"type": "Probe"}],
                   "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]}]})");
  engine_->scenes().loadScene("Flags");
  Object* a = engine_->scenes().activeScene()->rootObjects().front();
  Object* copy = instantiate(*a);
  for (Object* top : {a, copy}) {
    std::vector<bool> got, want;
    top->walk([&](Object& o) {
      for (auto& c : o.components()) {
        got.push_back(c->isActiveAndEnabled());
        want.push_back(expectedFromTree(*c));
      }
    });
    EXPECT_EQ(got, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(got, want);
  }
}

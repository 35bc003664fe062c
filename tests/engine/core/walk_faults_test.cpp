// The frame walk while the hierarchy changes under it, and destruction of what moved.
#include <functional>

#include "engine/core/instantiate.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::Probe;

namespace {
// A Probe whose update and late update can run a piece of test code, which lets a test change the
// hierarchy from inside the walk.
class Mover : public Probe {
 public:
  std::function<void()> onUpdate, onLate;
  int lates = 0;
  void update() override {
    // The base call comes first, so this update is already counted when the hook changes anything.
    Probe::update();
    // Calling an empty std::function throws, and many Movers here have no hook.
    if (onUpdate) onUpdate();
  }
  void lateUpdate() override {
    ++lates;
    if (onLate) onLate();
  }
};

Mover& mover(Object* o) { return o->addComponent<Mover>(); }
}  // namespace

class WalkFaults : public testing_support::CoreTest {};

// Whatever moves during the walk, each live behaviour runs once per frame, in update and late update.
TEST_F(WalkFaults, EveryBehaviourUpdatesOncePerFrameWhateverMovesDuringTheWalk) {
  struct Case {
    const char* name;
    // Roots A and B (in this order), C the moved one; returns the move to make from A's or B's update.
    bool fromA;
    bool startUnderA;
    bool toRoot;
  } cases[] = {
      {"moved from a walked parent to one ahead", false, true, false},
      {"moved from a parent ahead to a walked one", true, false, false},
      {"taken out to the roots after it ran", false, true, true},
      {"taken out to the roots before it ran", true, false, true},
  };
  // Each round starts with C under one root and has a root's update move it. The late hook of the
  // same root puts it back, so the late walk also sees a move, in the opposite direction, and the
  // next frame starts from the same layout.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* a = Object::create("A");
    Object* b = Object::create("B");
    Object* moved = Object::create("C", c.startUnderA ? &a->transform() : &b->transform());
    Mover& m = mover(moved);
    Mover& ma = mover(a);
    Mover& mb = mover(b);
    // A null target stands for the root list; otherwise it is whichever of the two roots C did not
    // start under.
    Transform* target = c.toRoot ? nullptr : (c.startUnderA ? &b->transform() : &a->transform());
    // The lambda captures by reference, so the objects and target it names must outlive the frames
    // that call it; all of them belong to this round of the loop.
    auto move = [&] {
      if (moved->transform().parent() != target) moved->transform().setParent(target);
    };
    (c.fromA ? ma : mb).onUpdate = move;
    (c.fromA ? ma : mb).onLate = [&] { moved->transform().setParent(c.startUnderA ? &a->transform() : &b->transform()); };
    for (int frame = 1; frame <= 3; ++frame) {
      engine_->runFrame();
      // The counters are never reset, so a skipped run leaves them below the frame number and a
      // double run puts them above it.
      EXPECT_EQ(m.updates, frame);
      EXPECT_EQ(m.lates, frame);
      EXPECT_EQ(ma.updates, frame);
      EXPECT_EQ(mb.updates, frame);
    }
    a->destroy();
    b->destroy();
    moved->destroy();
    // This frame carries out the destruction, so the next case does not start with leftover roots.
    engine_->runFrame();
  }
}

TEST_F(WalkFaults, AComponentAddedDuringTheWalkFirstRunsNextFrame) {
  Object* a = Object::create("A");
  Object* b = Object::create("B");
  Mover* added = nullptr;
  mover(a).onUpdate = [&] {
    // B is still ahead in the walk when it gains the component, so its turn comes later in this
    // same frame. The check on added keeps later frames from adding another one.
    if (!added) added = &mover(b);
  };
  engine_->runFrame();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->updates, 0);
  engine_->runFrame();
  EXPECT_EQ(added->updates, 1);
}

TEST_F(WalkFaults, AChildMovedOutOfAParentDestroyedThatFrameLivesOn) {
  Object* parent = Object::create("Parent");
  Object* child = Object::create("Child", &parent->transform());
  Object* other = Object::create("Other");
  Object* joiner = Object::create("Joiner", &other->transform());
  Mover& m = mover(child);
  bool done = false;
  mover(other).onUpdate = [&] {
    // Parent was created before Other, so Child has already run once when this hook first runs,
    // and the changes happen in frame 1.
    if (!done && m.updates == 1) {
      done = true;
      parent->destroy();
      child->transform().setParent(nullptr);                 // out before the frame ends: lives on
      joiner->transform().setParent(&parent->transform());  // in before the frame ends: goes with it
    }
  };
  // Weak references can be asked whether their object is gone, while the raw pointers must not be
  // followed after destruction.
  WeakRef<Object> parentRef(parent), childRef(child), joinerRef(joiner);
  engine_->runFrames(2);
  EXPECT_FALSE(parentRef.get());
  EXPECT_FALSE(joinerRef.get());
  ASSERT_TRUE(childRef.get());
  EXPECT_FALSE(child->pendingDestroy());
  engine_->runFrame();
  // Three frames and three updates: leaving the dying parent cost the child no turn and gave it no
  // extra one.
  EXPECT_EQ(m.updates, 3);
  // Having escaped one destruction, the child must still respond to its own.
  child->destroy();
  engine_->runFrame();
  EXPECT_FALSE(childRef.get());
}

// A span of exactly the limit passes from any start frame, one frame more never does.
TEST(ExactDurations, SpansOfWholeFramesCompareExactlyWithTheLimit) {
  auto& s = Time::state();
  // The clock state is shared by the whole process, so it is saved here and put back at the end.
  // The checks are EXPECTs, which do not leave the test early and skip the restore.
  const Time::State saved = s;
  s = Time::State{};
  s.step = 1.0 / 60.0;
  // This is 2,160,000 frames at 60 per second. Times this large have coarser double rounding than
  // those near zero.
  const int64_t tenHours = 10LL * 3600 * 60;
  int naiveFailures = 0;
  for (int64_t base : {int64_t{0}, tenHours}) {
    for (int64_t start = base; start <= base + 200; ++start) {
      // The clock is placed one frame early so that the advance below arrives at start.
      s.frame = start - 1;
      s.anchorFrame = 0;
      s.advance(s.step);
      const double t0 = Time::time();
      // 41 frames last about 0.683 s, which is still short of the limit.
      for (int i = 0; i < 41; ++i) s.advance(s.step);
      EXPECT_FALSE(Time::reachedLimit(Time::elapsedSince(t0), 0.7)) << start;
      s.advance(s.step);  // 42 frames: exactly 0.7 s
      // Both helpers count the limit itself: a span of exactly 0.7 s is within it and has also
      // reached it.
      EXPECT_TRUE(Time::elapsedWithin(t0, 0.7)) << start;
      EXPECT_TRUE(Time::reachedLimit(Time::elapsedSince(t0), 0.7)) << start;
      // Plain subtraction of two rounded times can land just above 0.7 for the same 42 frames;
      // these misses are counted.
      naiveFailures += Time::time() - t0 <= 0.7 ? 0 : 1;
      s.advance(s.step);  // 43 frames
      // 43 frames last about 0.717 s, so even one extra frame must be noticed.
      EXPECT_FALSE(Time::elapsedWithin(t0, 0.7)) << start;
    }
  }
  // Without at least one miss, the chosen start frames would not show any difference between the
  // helpers and plain subtraction.
  EXPECT_GT(naiveFailures, 0) << "the plain comparison is what these helpers are for";
  s = saved;
}

// After frames in which nothing changed, a change made by one update mid-walk: the rest of that
// frame's walk visits what the hierarchy holds as the walk reaches it (later objects as they are now,
// earlier ones not again), and the next frame walks the new hierarchy.
TEST_F(WalkFaults, AChangeMidWalkAfterQuietFramesIsSeenFromThereOn) {
  using testing_support::journal;
  // A(a, a2) { A1(a1), A2 inactive (x), A3(a3) }, B(b) { B1(b1) }, C(c)
  struct Tree {
    Object *a, *a1, *a2, *a3, *b, *b1, *c;
    Mover *ma, *ma2, *ma1, *mx, *ma3, *mb, *mb1, *mc;
  };
  struct Case {
    const char* name;
    const char* actor;  // whose update acts
    std::function<void(Tree&)> act;
    // The tags expected in the frame of the change and in the one after it. An undisturbed frame
    // gives a, a2, a1, a3, b, b1, c: an object's components in the order added, then its children,
    // then the next root. When a1 moves A3 first, the children of A are already listed and a3
    // waits until frame 4 to run earlier; when a2 does it, the list is not yet taken and frame 3
    // already shows the new order.
    std::vector<std::string> frame3, frame4;
  } cases[] = {
      {"a later inactive child switched on runs this frame", "a",
       [](Tree& t) { t.a2->setActive(true); },
       {"a", "a2", "a1", "x", "a3", "b", "b1", "c"}, {"a", "a2", "a1", "x", "a3", "b", "b1", "c"}},
      {"a later root switched off does not run", "a1",
       [](Tree& t) { t.b->setActive(false); },
       {"a", "a2", "a1", "a3", "c"}, {"a", "a2", "a1", "a3", "c"}},
      {"a later object asked to go does not run", "a3",
       [](Tree& t) { t.b1->destroy(); },
       {"a", "a2", "a1", "a3", "b", "c"}, {"a", "a2", "a1", "a3", "b", "c"}},
      {"a sibling component switched off does not run", "a",
       [](Tree& t) { t.ma2->setEnabled(false); },
       {"a", "a1", "a3", "b", "b1", "c"}, {"a", "a1", "a3", "b", "b1", "c"}},
      {"its own object switched off ends its walk there", "a",
       [](Tree& t) { t.a->setActive(false); },
       {"a", "b", "b1", "c"}, {"b", "b1", "c"}},
      {"a child moved first after the list was taken keeps its turn", "a1",
       [](Tree& t) { t.a3->transform().setAsFirstSibling(); },
       {"a", "a2", "a1", "a3", "b", "b1", "c"}, {"a", "a2", "a3", "a1", "b", "b1", "c"}},
      {"children reordered before their list was taken run in the new order", "a2",
       [](Tree& t) { t.a3->transform().setAsFirstSibling(); },
       {"a", "a2", "a3", "a1", "b", "b1", "c"}, {"a", "a2", "a3", "a1", "b", "b1", "c"}},
      {"a later root moved under an earlier one runs once", "b",
       [](Tree& t) { t.c->transform().setParent(&t.a->transform()); },
       {"a", "a2", "a1", "a3", "b", "b1", "c"}, {"a", "a2", "a1", "a3", "c", "b", "b1"}},
      {"an object made under a later one waits for the next frame", "a",
       [](Tree& t) { mover(Object::create("N", &t.b->transform())).setTag("n"); },
       {"a", "a2", "a1", "a3", "b", "b1", "c"}, {"a", "a2", "a1", "a3", "b", "b1", "n", "c"}},
      {"a component switched on earlier in the walk waits for the next frame", "b",
       [](Tree& t) { t.a2->setActive(true); },
       {"a", "a2", "a1", "a3", "b", "b1", "c"}, {"a", "a2", "a1", "x", "a3", "b", "b1", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t{};
    t.a = Object::create("A");
    t.a1 = Object::create("A1", &t.a->transform());
    t.a2 = Object::create("A2", &t.a->transform());
    t.a3 = Object::create("A3", &t.a->transform());
    t.b = Object::create("B");
    t.b1 = Object::create("B1", &t.b->transform());
    t.c = Object::create("C");
    // The tag names the component in the journal, which is how the expected lists refer to it.
    auto make = [](Object* o, const char* tag) {
      Mover& m = mover(o);
      m.setTag(tag);
      return &m;
    };
    t.ma = make(t.a, "a");
    t.ma2 = make(t.a, "a2");
    t.ma1 = make(t.a1, "a1");
    t.mx = make(t.a2, "x");
    t.ma3 = make(t.a3, "a3");
    t.mb = make(t.b, "b");
    t.mb1 = make(t.b1, "b1");
    t.mc = make(t.c, "c");
    // A2 is off before the first frame, so x stays silent until a case switches its object on.
    t.a2->setActive(false);
    Mover* actor = nullptr;
    // The component x is left out because it does not run at first and so could not act.
    for (Mover* m : {t.ma, t.ma2, t.ma1, t.ma3, t.mb, t.mb1, t.mc})
      if (m->tag == c.actor) actor = m;
    ASSERT_NE(actor, nullptr);
    int frame = 0;
    actor->onUpdate = [&] {
      // Frames 1 and 2 pass without changes, and the hook acts once, in frame 3. It sees the
      // loop's counter by reference.
      if (frame == 3) c.act(t);
    };
    auto updates = [] {
      std::vector<std::string> out;
      // The suffix .update is 7 characters long, so a2.update becomes a2. Entries with other
      // endings are dropped.
      for (const std::string& e : journal())
        if (e.size() > 7 && e.compare(e.size() - 7, 7, ".update") == 0) out.push_back(e.substr(0, e.size() - 7));
      return out;
    };
    for (frame = 1; frame <= 4; ++frame) {
      // Clearing before each frame keeps the lists from running together.
      journal().clear();
      engine_->runFrame();
      if (frame == 3) {
        EXPECT_EQ(updates(), c.frame3);
      } else if (frame == 4) {
        EXPECT_EQ(updates(), c.frame4);
      }
    }
    // Destroying the three roots takes their children along, including whatever a case created or
    // moved under them.
    for (Object* o : {t.a, t.b, t.c}) o->destroy();
    engine_->runFrame();
  }
}

// Walks pass by hooks a type leaves empty; what a type does define still runs, whichever way the
// component was made (templated add, the registry's make and copy, an untyped add).
TEST_F(WalkFaults, OnlyTheHooksATypeDefinesRunAndTheyAlwaysDo) {
  struct StartOnly : Component {
    int starts = 0;
    void start() override { ++starts; }
  };
  struct LateOnly : Component {
    int lates = 0;
    void lateUpdate() override { ++lates; }
  };
  struct UpdateViaBase : Probe {};  // its update comes from a base other than Component
  auto& reg = ComponentRegistry::instance();
  // The registry is a single shared instance that outlasts the test, so a repeated run in the same
  // process finds the names already there.
  if (!reg.find("WalkLateOnly")) {
    reg.add<LateOnly>("WalkLateOnly");
    reg.add<StartOnly>("WalkStartOnly");
    reg.add<UpdateViaBase>("WalkUpdateViaBase");
  }
  Object* a = Object::create("A");
  auto& s = a->addComponent<StartOnly>();
  auto& l = a->addComponent<LateOnly>();
  auto& u = a->addComponent<UpdateViaBase>();
  // The add returns a plain component reference; the cast is valid because the object was made as
  // a LateOnly.
  auto& untyped = static_cast<LateOnly&>(a->addComponent(std::make_unique<LateOnly>()));
  auto& made = static_cast<LateOnly&>(a->addComponent(reg.create("WalkLateOnly")));
  Object* b = Object::create("B");
  for (int frame = 1; frame <= 4; ++frame) {
    // B has no components; it is there to change the hierarchy while those on A must keep running.
    if (frame == 3) b->setActive(false);  // a frame whose structure changed
    engine_->runFrame();
    // Start runs once in the component's life, while the other counts grow by one per frame.
    EXPECT_EQ(s.starts, 1);
    EXPECT_EQ(l.lates, frame);
    EXPECT_EQ(untyped.lates, frame);
    EXPECT_EQ(made.lates, frame);
    EXPECT_EQ(u.updates, frame);
  }
  s.starts = l.lates = u.updates = 0;  // copies carry the counts
  a->setActive(false);
  Object* copy = instantiate(*a);
  // The copy was taken from an inactive object, so it is switched on before the frames that count.
  copy->setActive(true);
  engine_->runFrames(2);
  ASSERT_NE(copy->getComponent<LateOnly>(), nullptr);
  // Just the first LateOnly was reset. The other two still carry 4, so a lookup that returned a
  // copy of one of them would show 6 here.
  EXPECT_EQ(copy->getComponent<LateOnly>()->lates, 2);
  ASSERT_NE(copy->getComponent<StartOnly>(), nullptr);
  // The copy gets a start of its own, although the original had already started when it was
  // copied.
  EXPECT_EQ(copy->getComponent<StartOnly>()->starts, 1);
  ASSERT_NE(copy->getComponent<UpdateViaBase>(), nullptr);
  EXPECT_EQ(copy->getComponent<UpdateViaBase>()->updates, 2);
}

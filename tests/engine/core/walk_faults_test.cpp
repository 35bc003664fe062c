// The frame walk while the hierarchy changes under it, and destruction of what moved.
#include <functional>

#include "engine/core/object.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::Probe;

namespace {
class Mover : public Probe {
 public:
  std::function<void()> onUpdate, onLate;
  int lates = 0;
  void update() override {
    Probe::update();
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* a = Object::create("A");
    Object* b = Object::create("B");
    Object* moved = Object::create("C", c.startUnderA ? &a->transform() : &b->transform());
    Mover& m = mover(moved);
    Mover& ma = mover(a);
    Mover& mb = mover(b);
    Transform* target = c.toRoot ? nullptr : (c.startUnderA ? &b->transform() : &a->transform());
    auto move = [&] {
      if (moved->transform().parent() != target) moved->transform().setParent(target);
    };
    (c.fromA ? ma : mb).onUpdate = move;
    (c.fromA ? ma : mb).onLate = [&] { moved->transform().setParent(c.startUnderA ? &a->transform() : &b->transform()); };
    for (int frame = 1; frame <= 3; ++frame) {
      engine_->runFrame();
      EXPECT_EQ(m.updates, frame);
      EXPECT_EQ(m.lates, frame);
      EXPECT_EQ(ma.updates, frame);
      EXPECT_EQ(mb.updates, frame);
    }
    a->destroy();
    b->destroy();
    moved->destroy();
    engine_->runFrame();
  }
}

TEST_F(WalkFaults, AComponentAddedDuringTheWalkFirstRunsNextFrame) {
  Object* a = Object::create("A");
  Object* b = Object::create("B");
  Mover* added = nullptr;
  mover(a).onUpdate = [&] {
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
    if (!done && m.updates == 1) {
      done = true;
      parent->destroy();
      child->transform().setParent(nullptr);                 // out before the frame ends: lives on
      joiner->transform().setParent(&parent->transform());  // in before the frame ends: goes with it
    }
  };
  WeakRef<Object> parentRef(parent), childRef(child), joinerRef(joiner);
  engine_->runFrames(2);
  EXPECT_FALSE(parentRef.get());
  EXPECT_FALSE(joinerRef.get());
  ASSERT_TRUE(childRef.get());
  EXPECT_FALSE(child->pendingDestroy());
  engine_->runFrame();
  EXPECT_EQ(m.updates, 3);
  child->destroy();
  engine_->runFrame();
  EXPECT_FALSE(childRef.get());
}

// A span of exactly the limit passes from any start frame, one frame more never does.
TEST(ExactDurations, SpansOfWholeFramesCompareExactlyWithTheLimit) {
  auto& s = Time::state();
  const Time::State saved = s;
  s = Time::State{};
  s.step = 1.0 / 60.0;
  const int64_t tenHours = 10LL * 3600 * 60;
  int naiveFailures = 0;
  for (int64_t base : {int64_t{0}, tenHours}) {
    for (int64_t start = base; start <= base + 200; ++start) {
      s.frame = start - 1;
      s.anchorFrame = 0;
      s.advance(s.step);
      const double t0 = Time::time();
      for (int i = 0; i < 41; ++i) s.advance(s.step);
      EXPECT_FALSE(Time::reachedLimit(Time::elapsedSince(t0), 0.7)) << start;
      s.advance(s.step);  // 42 frames: exactly 0.7 s
      EXPECT_TRUE(Time::elapsedWithin(t0, 0.7)) << start;
      EXPECT_TRUE(Time::reachedLimit(Time::elapsedSince(t0), 0.7)) << start;
      naiveFailures += Time::time() - t0 <= 0.7 ? 0 : 1;
      s.advance(s.step);  // 43 frames
      EXPECT_FALSE(Time::elapsedWithin(t0, 0.7)) << start;
    }
  }
  EXPECT_GT(naiveFailures, 0) << "the plain comparison is what these helpers are for";
  s = saved;
}

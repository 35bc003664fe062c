#include "engine/core/object.hpp"
#include "reactive/rx.hpp"
#include "rx_fixture.hpp"

namespace {

class Lifetimes : public RxTest {};

struct Holder : engine::Component {};

TEST_F(Lifetimes, SubscriptionEndsWithItsObject) {
  rx::Subject<int> s;
  auto* obj = engine::Object::create("Owner");
  auto* other = engine::Object::create("Other");
  auto& comp = other->addComponent<Holder>();
  int heardByObject = 0, heardByComponent = 0;
  auto d = s.subscribe([&](int) { ++heardByObject; }).addTo(*obj);
  rx::addTo(s.subscribe([&](int) { ++heardByComponent; }), comp);
  s.onNext(1);
  obj->destroy();
  s.onNext(2);  // destroy is deferred: still alive this frame
  frames(1);
  EXPECT_TRUE(d.isDisposed());
  s.onNext(3);
  EXPECT_EQ(heardByObject, 2);
  EXPECT_EQ(heardByComponent, 3);
  other->destroy();
  frames(1);
  EXPECT_FALSE(s.hasObservers());  // both ties swept
}

TEST_F(Lifetimes, TimersAndRoutinesTiedToAnObjectStopWithIt) {
  auto* obj = engine::Object::create("Owner");
  int ticks = 0;
  rx::everyUpdate().subscribe([&] { ++ticks; }).addTo(*obj);
  bool fired = false;
  rx::timerFrames(5).subscribe([&] { fired = true; }).addTo(*obj);
  frames(2);
  obj->destroy();
  frames(6);
  EXPECT_EQ(ticks, 3);  // frames 1, 2 and the frame of the destroy
  EXPECT_FALSE(fired);
  EXPECT_EQ(rx::FrameDispatcher::instance().pendingTicks(), 0u);
}

// Quiet frames (no object ends) leave the ties alone; the frame an owner goes still ends its ties,
// also among many ended by hand, and a tie made by a dispose action during that sweep is kept.
TEST_F(Lifetimes, TiesWaitThroughQuietFramesAndEndInTheFrameTheirOwnerGoes) {
  rx::Subject<int> s, later;
  auto* keep = engine::Object::create("Keep");
  auto* owner = engine::Object::create("Owner");
  auto* second = engine::Object::create("Second");
  int heard = 0;
  s.subscribe([&](int) { ++heard; }).addTo(*owner);
  for (int i = 0; i < 300; ++i) s.subscribe([](int) {}).addTo(*keep).dispose();
  rx::Disposable made;
  const rx::Disposable maker = rx::Disposable::create([&] { made = later.subscribe([](int) {}).addTo(*second); });
  maker.addTo(*owner);
  frames(30);
  s.onNext(1);
  EXPECT_EQ(heard, 1);
  owner->destroy();
  frames(1);
  EXPECT_FALSE(s.hasObservers());
  ASSERT_TRUE(later.hasObservers());
  frames(30);
  EXPECT_FALSE(made.isDisposed());
  second->destroy();
  frames(1);
  EXPECT_FALSE(later.hasObservers());
  keep->destroy();
}

TEST_F(Lifetimes, TieToAnAlreadyDestroyedObjectDisposesAtOnce) {
  rx::Subject<int> s;
  std::weak_ptr<engine::LifeToken> gone;
  {
    auto token = std::make_shared<engine::LifeToken>();
    gone = token;
  }
  auto d = s.subscribe([](int) {}).addTo(gone);
  EXPECT_TRUE(d.isDisposed());
  EXPECT_FALSE(s.hasObservers());
}

}  // namespace

// What an animator keeps between frames (who receives its events, which transforms it poses) must
// follow the object as components come and go, operations are registered and children are destroyed.
#include <functional>

#include "anim_fixture.hpp"

using namespace engine::anim;
using anim_test::AnimTest;
using anim_test::EventProbe;

namespace {

// Registers its operation only when a test asks, after it has been sent to it once.
class LateListener : public engine::Component {
 public:
  int beats = 0;
  void idleBeat() { ++beats; }
};

// A looping clip of one second with one event: each update(1) fires it exactly once.
std::shared_ptr<AnimatorController> beatEverySecond(const char* event = "IdleBeat") {
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 1.f;
  clip->loop = true;
  ClipTrack t;
  t.path = "Sword";
  t.set(Channel::PosX, AnimationCurve::constant(0, 1, 2.f));
  clip->tracks.push_back(t);
  clip->events.push_back({0.5f, event, {}, false});
  auto c = std::make_shared<AnimatorController>();
  c->addState("Beat", clip);
  return c;
}

}  // namespace

TEST_F(AnimTest, EventReceiversFollowTheObjectsComponents) {
  auto& reg = engine::ComponentRegistry::instance();
  if (!reg.find("LateListener")) reg.add<LateListener>("LateListener");
  animator_->setController(beatEverySecond());
  EventProbe* second = nullptr;
  LateListener* late = nullptr;
  struct Step {
    const char* what;
    std::function<void()> before;
    int first, second, late;  // beats each has after the step's event
  };
  const Step steps[] = {
      {"one probe", [] {}, 1, 0, 0},
      {"a second probe added", [&] { second = &fighter_->addComponent<EventProbe>(); }, 2, 1, 0},
      {"the first disabled", [&] { probe_->setEnabled(false); }, 2, 2, 0},
      {"the first enabled", [&] { probe_->setEnabled(true); }, 3, 3, 0},
      {"a listener without the operation", [&] { late = &fighter_->addComponent<LateListener>(); }, 4, 4, 0},
      {"its operation registered", [&] { reg.op<LateListener>("IdleBeat", &LateListener::idleBeat); }, 5, 5, 1},
      {"the second removed", [&] { fighter_->removeComponent(*second); }, 6, 5, 2},
  };
  for (const Step& s : steps) {
    s.before();
    animator_->update(1.f);
    EXPECT_EQ(int(probe_->hits.size()), s.first) << s.what;
    EXPECT_EQ(second ? int(second->hits.size()) : 0, s.second) << s.what;
    EXPECT_EQ(late ? late->beats : 0, s.late) << s.what;
  }
}

TEST_F(AnimTest, AReceiverAddedOrDisabledByAnEventWaitsOrStopsAtOnce) {
  animator_->setController(beatEverySecond("SwingStart"));
  // The first probe's handler adds a probe (not called for this event) and disables a later one.
  auto& later = fighter_->addComponent<EventProbe>();
  EventProbe* added = nullptr;
  probe_->onSwingStart = [&] {
    if (!added) added = &fighter_->addComponent<EventProbe>();
    later.setEnabled(false);
  };
  animator_->update(1.f);
  EXPECT_EQ(probe_->hits.size(), 1u);
  EXPECT_TRUE(later.hits.empty()) << "disabled before its turn";
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->hits.empty()) << "added during the event";
  probe_->onSwingStart = nullptr;
  animator_->update(1.f);
  EXPECT_EQ(added->hits.size(), 1u);
  EXPECT_EQ(probe_->hits.size(), 2u);
}

TEST_F(AnimTest, ADestroyedTargetIsLetGoAndANewOneFoundOnlyOnEntry) {
  animator_->setController(beatEverySecond());
  engine_->runFrame();
  EXPECT_FLOAT_EQ(sword_->transform().localPosition().x, 2.f);
  sword_->destroy();
  engine_->runFrames(2);  // gone at the end of the first; the animator goes on without it
  // A new child of that name, perhaps where the old one lay, is not posed through the old target...
  auto* again = engine::Object::create("Sword", &fighter_->transform());
  again->transform().setLocalPosition({5.f, 0.f, 0.f});
  engine_->runFrames(2);
  EXPECT_FLOAT_EQ(again->transform().localPosition().x, 5.f);
  // ...and is found when the state is entered again.
  animator_->play("Beat");
  engine_->runFrame();
  EXPECT_FLOAT_EQ(again->transform().localPosition().x, 2.f);
}

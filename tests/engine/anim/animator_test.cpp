// State machines built in code: conditions, exit times, blends, speed parameters and clip events.
#include <algorithm>
#include <cmath>

#include "anim_fixture.hpp"

using namespace engine::anim;
using anim_test::AnimTest;

namespace {

// Builds a clip that holds the sword's x at swordX for its whole length, so a test can read from
// the sword which state is posing it, or how far a blend has come. Events may be passed in any
// order because they are sorted before the clip is returned.
std::shared_ptr<AnimationClip> clip(float length, bool loop, std::vector<std::pair<float, std::string>> events = {},
                                    float swordX = 0.f) {
  auto c = std::make_shared<AnimationClip>();
  c->length = length;
  c->loop = loop;
  c->name = "clip";
  ClipTrack t;
  t.path = "Sword";
  t.set(Channel::PosX, AnimationCurve::constant(0, length, swordX));
  c->tracks.push_back(t);
  for (auto& [time, fn] : events) c->events.push_back({time, fn, {}, false});
  c->sortEvents();
  return c;
}

// Two states A -> B; `configure` adds the parameters and the transition under test.
std::shared_ptr<AnimatorController> twoStates() {
  auto c = std::make_shared<AnimatorController>();
  c->addParameter("Stage", ParamType::Int);
  c->addParameter("Speed", ParamType::Float);
  c->addParameter("Blocking", ParamType::Bool);
  c->addParameter("Hit", ParamType::Trigger);
  // The order matters: A becomes state 0 and B state 1, and the tests use those numbers in
  // addTransition and states[].
  c->addState("A", clip(1, true));
  c->addState("B", clip(1, true));
  return c;
}

// One row of the condition table. The test runs a frame that must stay in A, then calls set, then
// runs a second frame that either moves to B or does not.
struct ConditionCase {
  const char* what;
  const char* param;
  ConditionMode mode;
  float threshold;
  std::function<void(Animator&)> set;
  bool transitions;
  std::function<void(Animator&)> before = {};  // set up before the first frame
};

// The rows that sit exactly on a threshold pin down that Greater and Less are strict: Stage 1
// against 1 and Speed 0.5 against 0.5 both stay in A. The Less rows and the IfNot row need a
// before step, since an unset Speed of 0 or Blocking of false would meet the condition in the
// first frame.
const ConditionCase kConditions[] = {
    {"int equals, equal", "Stage", ConditionMode::Equals, 2, [](Animator& a) { a.setInteger("Stage", 2); }, true},
    {"int equals, other", "Stage", ConditionMode::Equals, 2, [](Animator& a) { a.setInteger("Stage", 3); }, false},
    {"int not equals, other", "Stage", ConditionMode::NotEquals, 0, [](Animator& a) { a.setInteger("Stage", 1); }, true},
    {"int not equals, equal", "Stage", ConditionMode::NotEquals, 0, [](Animator&) {}, false},
    {"int greater", "Stage", ConditionMode::Greater, 1, [](Animator& a) { a.setInteger("Stage", 2); }, true},
    {"int greater, equal", "Stage", ConditionMode::Greater, 1, [](Animator& a) { a.setInteger("Stage", 1); }, false},
    {"float greater", "Speed", ConditionMode::Greater, 0.5f, [](Animator& a) { a.setFloat("Speed", 0.51f); }, true},
    {"float less", "Speed", ConditionMode::Less, 0.5f, [](Animator& a) { a.setFloat("Speed", 0.49f); }, true,
     [](Animator& a) { a.setFloat("Speed", 1.f); }},
    {"float less, equal", "Speed", ConditionMode::Less, 0.5f, [](Animator& a) { a.setFloat("Speed", 0.5f); }, false,
     [](Animator& a) { a.setFloat("Speed", 1.f); }},
    {"bool if", "Blocking", ConditionMode::If, 0, [](Animator& a) { a.setBool("Blocking", true); }, true},
    {"bool if, unset", "Blocking", ConditionMode::If, 0, [](Animator&) {}, false},
    {"bool if not", "Blocking", ConditionMode::IfNot, 0, [](Animator& a) { a.setBool("Blocking", false); }, true,
     [](Animator& a) { a.setBool("Blocking", true); }},
    {"trigger", "Hit", ConditionMode::If, 0, [](Animator& a) { a.setTrigger("Hit"); }, true},
    {"trigger reset", "Hit", ConditionMode::If, 0, [](Animator& a) { a.setTrigger("Hit"); a.resetTrigger("Hit"); }, false},
};

}  // namespace

TEST_F(AnimTest, TransitionsOnEachConditionKind) {
  for (const ConditionCase& c : kConditions) {
    auto ctrl = twoStates();
    ctrl->addTransition(0, 1).conditions.push_back({ctrl->findParameter(c.param), c.mode, c.threshold});
    // Setting a controller starts again in A with that controller's own parameter values. The
    // "bool if, unset" row depends on this, because the row before it left Blocking true.
    animator_->setController(ctrl);
    if (c.before) c.before(*animator_);
    engine_->runFrame();
    // A row that has already left A proves nothing about its condition, so the test ends here
    // instead of going on.
    ASSERT_EQ(animator_->currentStateName(), "A") << c.what;
    c.set(*animator_);
    engine_->runFrame();
    EXPECT_EQ(animator_->currentStateName(), c.transitions ? "B" : "A") << c.what;
  }
}

TEST_F(AnimTest, TriggersAreConsumedAndAnyStateDoesNotRestartItself) {
  auto ctrl = twoStates();
  const int hit = ctrl->findParameter("Hit");
  ctrl->addTransition(0, 1).conditions.push_back({hit, ConditionMode::If, 0});
  // Both directions wait for the same trigger. If taking A to B did not use it up, B would return
  // to A on a following frame.
  ctrl->addTransition(1, 0).conditions.push_back({hit, ConditionMode::If, 0});
  const int death = ctrl->addState("Death", clip(1, false, {{0.f, "IdleBeat"}}));
  // Stage stays at 5, so this condition still holds on each frame after Death is entered. A
  // transition from any state back into the current one would restart the clip again and again.
  ctrl->addTransition(kAnyState, death).conditions.push_back({ctrl->findParameter("Stage"), ConditionMode::Equals, 5});
  ctrl->sortTransitions();
  animator_->setController(ctrl);
  engine_->runFrame();
  animator_->setTrigger("Hit");
  engine_->runFrame();
  EXPECT_EQ(animator_->currentStateName(), "B");
  EXPECT_FALSE(animator_->getBool("Hit"));  // used up: B does not go straight back
  engine_->runFrames(3);
  EXPECT_EQ(animator_->currentStateName(), "B");

  animator_->setInteger("Stage", 5);
  engine_->runFrames(90);
  EXPECT_EQ(animator_->currentStateName(), "Death");
  // 90 frames are 1.5 s of a one-second clip, so normalized time runs on past 1 to about 1.5. A
  // restart would have put it back near 0 and fired the event at time 0 a second time.
  EXPECT_GT(animator_->normalizedTime(), 1.4f);  // entered once, never restarted
  EXPECT_EQ(probe_->hits.size(), 1u);
}

TEST_F(AnimTest, ExitTimeBlendAndSpeedParameter) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->addParameter("AttackSpeed", ParamType::Float, 1.f);
  ctrl->addState("A", clip(1, false, {}, 0.f), 1.f, "AttackSpeed");
  ctrl->addState("B", clip(1, true, {}, 1.f));
  auto& t = ctrl->addTransition(0, 1);
  t.hasExitTime = true;
  // The exit falls between frames: 30 frames give 0.5 s and 31 give 0.5167 s, so rounding cannot
  // move it to a neighbouring frame.
  t.exitTime = 0.51f;
  t.duration = 0.25f;
  animator_->setController(ctrl);

  // 0.51 s at 1/60 s a frame: still A after frame 30, blending from frame 31.
  engine_->runFrames(30);
  EXPECT_EQ(animator_->currentStateName(), "A");
  EXPECT_FALSE(animator_->isInTransition());
  engine_->runFrame();
  EXPECT_TRUE(animator_->isInTransition());
  EXPECT_EQ(animator_->nextStateName(), "B");
  engine_->runFrames(7);  // about half of the 0.25 s blend
  // After 38 frames the clock is at 0.6333 s, 0.1233 s past the exit time and so about 0.49 of the
  // blend. The sword goes from 0 in A to 1 in B, so x is close to that weight; the wide bounds
  // allow for a frame either way.
  const float x = sword_->transform().localPosition().x;
  EXPECT_GT(x, 0.3f);
  EXPECT_LT(x, 0.7f);
  // These bring the clock to 0.8 s, 0.29 s after the exit time, which is longer than the 0.25 s
  // blend.
  engine_->runFrames(10);
  EXPECT_FALSE(animator_->isInTransition());
  EXPECT_EQ(animator_->currentStateName(), "B");
  EXPECT_NEAR(sword_->transform().localPosition().x, 1.f, 1e-6f);

  // The speed parameter scales the state's time: half speed reaches the exit time in twice the frames.
  animator_->setFloat("AttackSpeed", 0.5f);
  animator_->play("A");
  // At half speed a frame adds 1/120 s to the state's time: 61 frames reach 0.5083, just short of
  // 0.51, and the 62nd reaches 0.5167.
  engine_->runFrames(61);
  EXPECT_EQ(animator_->currentStateName(), "A");
  engine_->runFrame();
  EXPECT_TRUE(animator_->isInTransition());
}

namespace {
// A playback speed and the frame on which each of the three events is due. At speed 1, 0.1012 s is
// 6.07 frames and so fires on the 7th; at 0.15 a frame adds 0.0025 s, 40.48 frames are needed and
// it fires on the 41st. None of the times lies on a frame boundary, which keeps float rounding
// from shifting a result.
struct SpeedCase {
  float speed;
  int64_t frames[3];  // ceil(event time / (speed / 60)) for events at 0.1012, 0.2612, 0.6012
};
const SpeedCase kSpeeds[] = {{1.f, {7, 16, 37}}, {0.15f, {41, 105, 241}}};
}  // namespace

TEST_F(AnimTest, EventsFireOnceAtTheirFrameAtEachSpeed) {
  for (const SpeedCase& c : kSpeeds) {
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addParameter("AttackSpeed", ParamType::Float, c.speed);
    // The events are listed out of order on purpose; they must still fire by time, not by position
    // in the list.
    ctrl->addState("Attack", clip(1, false, {{0.6012f, "SwingEndHold"}, {0.1012f, "SwingStart"}, {0.2612f, "SwingStartHold"}}),
                   1.f, "AttackSpeed");
    probe_->hits.clear();
    animator_->setController(ctrl);
    // Read after the controller is set, so that a hit's frame minus start is the number of frames
    // the state has played.
    const int64_t start = frame();
    // Runs well past the clip's end, 137 frames against 60 at speed 1 and 1706 against 400 at
    // 0.15, so an event that fired again would show up as an extra name.
    engine_->runFrames(static_cast<int>(c.frames[2] / c.speed) + 100);
    // The exact match also guarantees the three entries that the loop below indexes.
    ASSERT_EQ(probe_->names(), (std::vector<std::string>{"SwingStart", "SwingStartHold", "SwingEndHold"}))
        << "speed " << c.speed;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe_->hits[i].frame - start, c.frames[i]) << "speed " << c.speed;
  }
}

TEST_F(AnimTest, EventsChangingTheSpeedMidClip) {
  // The game's swing: the hold event slows the clip to 0.15, the end-hold event restores speed 1.
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->addParameter("AttackSpeed", ParamType::Float, 1.f);
  ctrl->addState("Attack", clip(1, false, {{0.2612f, "SwingStartHold"}, {0.3f, "SwingEndHold"}, {0.5012f, "SwingStart"}}),
                 1.f, "AttackSpeed");
  probe_->holdSpeed = 0.15f;
  animator_->setController(ctrl);
  const int64_t start = frame();
  engine_->runFrames(200);
  ASSERT_EQ(probe_->hits.size(), 3u);
  // 16 frames reach 0.2612 (overshoot 0.00547); 0.3 needs ceil((0.3 - 0.26667) / 0.0025) = 14 more;
  // then at speed 1 from 0.30167, 0.5012 is 12 frames on.
  EXPECT_EQ(probe_->hits[0].frame - start, 16);
  // The new speed counts from the next frame and the 0.00547 s overshoot is kept in full. Had the
  // overshoot been replayed at 0.15, the clip would stand at 0.2620 and need 16 more frames
  // instead of 14.
  EXPECT_EQ(probe_->hits[1].frame - start, 30);
  EXPECT_EQ(probe_->hits[2].frame - start, 42);
}

TEST_F(AnimTest, FrameJumpsFireEveryPassedEventInClipOrder) {
  auto ctrl = std::make_shared<AnimatorController>();
  // The event at 0 belongs to the start of each loop, the first one included. The third loop gets
  // to 0.2 s, so it fires the events at 0 and 0.1 but not the one at 0.4.
  ctrl->addState("Loop", clip(0.5f, true, {{0.4f, "IdleBeat"}, {0.1f, "SwingStart"}, {0.0f, "SwingEndHold"}}));
  animator_->setController(ctrl);
  animator_->update(1.2f);  // 2.4 loops in one step
  EXPECT_EQ(probe_->names(), (std::vector<std::string>{"SwingEndHold", "SwingStart", "IdleBeat",  // loop 1
                                                       "SwingEndHold", "SwingStart", "IdleBeat",  // loop 2
                                                       "SwingEndHold", "SwingStart"}));
  probe_->hits.clear();
  animator_->update(0.05f);  // to 1.25: nothing due
  EXPECT_TRUE(probe_->hits.empty());
  animator_->update(0.2f);  // to 1.45: the beat at 1.4 only
  EXPECT_EQ(probe_->names(), std::vector<std::string>{"IdleBeat"});

  // A non-looping clip: one jump past its end fires each event once, and never again.
  auto once = std::make_shared<AnimatorController>();
  // One event sits exactly on the clip's length and must still fire when the jump goes past the
  // end.
  once->addState("Once", clip(1, false, {{1.0f, "IdleBeat"}, {0.5f, "SwingStart"}}));
  animator_->setController(once);
  probe_->hits.clear();
  animator_->update(3.f);
  animator_->update(3.f);
  EXPECT_EQ(probe_->names(), (std::vector<std::string>{"SwingStart", "IdleBeat"}));
}

// A jump over the exit time is split there: A gets the part up to 0.5 and B starts with the rest.
// A jump of 0.8 leaves B 0.3 s, past its event at 0.1, while 0.55 leaves it 0.05 s, too little.
// Handing B the whole jump would fire its event in the last case too. The clips last one second,
// so exit time and seconds read the same.
TEST_F(AnimTest, AFrameJumpOverAnExitTimeFiresOnlyWhatCameBeforeIt) {
  struct Case {
    const char* what;
    float blend, jump;
    std::vector<std::string> expected;
  };
  // A: events at 0.3 and 0.9, leaves at 0.5; B: an event at 0.1 of its own time.
  const Case cases[] = {
      {"instant transition", 0.f, 0.8f, {"SwingStart", "IdleBeat"}},
      {"blend still running", 0.5f, 0.8f, {"SwingStart", "IdleBeat"}},
      {"before B's event", 0.5f, 0.55f, {"SwingStart"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ctrl = twoStates();
    ctrl->states[0].clip = clip(1, false, {{0.9f, "SwingEndHold"}, {0.3f, "SwingStart"}});
    ctrl->states[1].clip = clip(1, false, {{0.1f, "IdleBeat"}});
    auto& t = ctrl->addTransition(0, 1);
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    t.duration = c.blend;
    probe_->hits.clear();
    animator_->setController(ctrl);
    animator_->update(c.jump);
    // A step of no length adds no time, so the expected names also show that it fires nothing
    // extra.
    animator_->update(0.f);
    EXPECT_EQ(probe_->names(), c.expected);
  }
}

TEST_F(AnimTest, AnEventThatChangesStateOrDisablesStopsTheRestOfTheFrame) {
  auto ctrl = twoStates();
  ctrl->states[0].clip = clip(1, false, {{0.1f, "SwingStart"}, {0.2f, "IdleBeat"}});
  ctrl->states[1].clip = clip(1, false, {{0.0f, "SwingEndHold"}});
  animator_->setController(ctrl);
  // Calls play while the animator is still inside update, with A's event at 0.2 already passed by
  // the same step but not yet delivered.
  probe_->onSwingStart = [&] { animator_->play("B"); };
  animator_->update(0.5f);  // passes both events of A, but the first one leaves A
  EXPECT_EQ(probe_->names(), std::vector<std::string>{"SwingStart"});
  EXPECT_EQ(animator_->currentStateName(), "B");
  // B's event at 0 was not fired by the update that entered B; it comes with the first update that
  // plays B.
  animator_->update(0.1f);
  EXPECT_EQ(probe_->names(), (std::vector<std::string>{"SwingStart", "SwingEndHold"}));

  probe_->hits.clear();
  animator_->play("A");
  // Replaced before any frame runs, or the earlier handler would send the animator to B again. The
  // event comes after about 0.1 s, and the remaining frames of the 30 must neither fire the one at
  // 0.2 nor change the state.
  probe_->onSwingStart = [&] { animator_->setEnabled(false); };
  engine_->runFrames(30);
  EXPECT_EQ(probe_->names(), std::vector<std::string>{"SwingStart"});
  EXPECT_EQ(animator_->currentStateName(), "A");
}

TEST_F(AnimTest, QuaternionAndScaleCurves) {
  auto c = std::make_shared<AnimationClip>();
  c->length = 1;
  ClipTrack t;
  t.path = "Sword";
  // A quarter turn about y at the end: (0, sin 45, 0, cos 45); unnormalised midway values are normalised.
  t.set(Channel::RotY, AnimationCurve::linear(0, 0, 1, std::sqrt(0.5f)));
  t.set(Channel::RotW, AnimationCurve::linear(0, 1, 1, std::sqrt(0.5f)));
  t.set(Channel::ScaleX, AnimationCurve::linear(0, 1, 1, 3));
  c->tracks.push_back(t);
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->addState("S", c);
  animator_->setController(ctrl);
  // The y scale of 5 is a marker: the clip has a curve for the x scale only, so writing a whole
  // scale vector from defaults would overwrite it.
  sword_->transform().setLocalScale(engine::Vec3(1, 5, 1));
  animator_->update(2.f);  // past the end: the last keys hold
  const engine::Quat q = sword_->transform().localRotation();
  EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(sword_->transform().localScale().x, 3.f, 1e-5f);
  EXPECT_NEAR(sword_->transform().localScale().y, 5.f, 1e-6f);  // unanimated channels keep their value
  // Halfway, the curves give y 0.3536 and w 0.8536, a quaternion of length 0.924. The zero step
  // that follows poses the sword at that point without moving time, and the length must come out
  // as 1.
  animator_->play("S", 0.5f);
  animator_->update(0.f);
  EXPECT_NEAR(glm::length(sword_->transform().localRotation()), 1.f, 1e-5f);
}

// The trigger is set at 0.33 s, so A passes its event at 0.5 s about ten frames into a blend that
// lasts 48. From the moment the transition starts only the incoming clip may fire, and B's event
// does so while the blend is still running.
TEST_F(AnimTest, AStartedTransitionSilencesTheOutgoingClip) {
  auto ctrl = twoStates();
  ctrl->states[0].clip = clip(1, false, {{0.5f, "SwingStart"}});
  ctrl->states[1].clip = clip(1, false, {{0.1f, "IdleBeat"}});
  auto& t = ctrl->addTransition(0, 1);
  t.conditions.push_back({ctrl->findParameter("Hit"), ConditionMode::If, 0});
  t.duration = 0.8f;  // the outgoing clip keeps playing under the blend past 0.5
  animator_->setController(ctrl);
  engine_->runFrames(20);
  animator_->setTrigger("Hit");
  engine_->runFrames(60);
  EXPECT_EQ(probe_->names(), std::vector<std::string>{"IdleBeat"});
}

TEST_F(AnimTest, MissingOperationsAreLoggedOnceAndParametersByIdOrName) {
  auto ctrl = twoStates();
  // Both events come round in each of the four loops. IdleBeat is delivered four times, while the
  // name with no receiver gives one warning in total.
  ctrl->states[0].clip = clip(0.25f, true, {{0.1f, "NobodyHasThis"}, {0.2f, "IdleBeat"}});
  animator_->setController(ctrl);
  // Opened before the frames run, so the first warning is captured too.
  engine::LogCapture log;
  engine_->runFrames(60);  // four loops
  EXPECT_EQ(probe_->hits.size(), 4u);
  size_t warnings = 0;
  for (auto& l : log.lines())
    if (l.text.find("NobodyHasThis") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "[Animator]"));

  // Being constexpr, the id is computed at compile time; it must reach the same parameter as the
  // name does.
  static constexpr int kStage = Animator::stringToHash("Stage");
  animator_->setInteger(kStage, 4);
  EXPECT_EQ(animator_->getInteger("Stage"), 4);
  log.clear();
  animator_->setInteger("NoSuchParameter", 1);
  animator_->setInteger("NoSuchParameter", 2);
  animator_->setFloat("Stage", 1.f);  // wrong type: ignored
  EXPECT_EQ(animator_->getInteger(kStage), 4);
  // Three rejected calls but two warnings: the unknown name is reported once although it is used
  // twice, and the type mismatch once.
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 2u);

  // Another controller brings its own parameters: the old ones are gone, the new ones found by id.
  auto other = std::make_shared<AnimatorController>();
  other->addParameter("Level", ParamType::Int, 7.f);
  // Stage moves from first place to second and from Int to Float. The same id must still find it,
  // so ids depend on the name and not on the position or type.
  other->addParameter("Stage", ParamType::Float, 0.5f);
  other->addParameter("Pace", ParamType::Float);
  animator_->setController(other);
  EXPECT_EQ(animator_->getInteger("Level"), 7);
  EXPECT_FLOAT_EQ(animator_->getFloat(kStage), 0.5f);
  animator_->setFloat(kStage, 2.f);
  EXPECT_FLOAT_EQ(animator_->getFloat(kStage), 2.f);
  log.clear();
  animator_->setInteger("Pace", 1);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "parameter 'Pace' is of another type"));
  // A setter of the wrong type changes nothing: Pace keeps its starting value instead of taking a
  // converted 1.
  EXPECT_FLOAT_EQ(animator_->getFloat("Pace"), 0.f);
}

TEST_F(AnimTest, AnEventThatSwapsOrClearsTheControllerLeavesTheAnimatorUsable) {
  struct Case {
    const char* what;
    bool clear;
    float blend;  // < 0: no transition; else A leaves at half its clip and B's event swaps
    std::vector<float> steps;
  };
  const Case cases[] = {
      {"swap in a plain frame", false, -1.f, {0.5f}},
      {"clear in a plain frame", true, -1.f, {0.5f}},
      {"swap while a blend runs", false, 0.5f, {0.5f, 0.2f}},
      {"swap in the frame a blend ends", false, 0.1f, {0.5f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = twoStates();
    // With a blend, A's own SwingStart is moved to 0.9, which no step reaches, so the swap comes
    // from B's event at 0.15. The first step stops at the exit time of 0.5 and the second takes B
    // to 0.2: the 0.5 s blend is then still running, while the 0.1 s blend ends in that same
    // frame.
    first->states[0].clip = clip(1, false, {{c.blend < 0 ? 0.1f : 0.9f, "SwingStart"}, {0.95f, "IdleBeat"}});
    first->states[1].clip = clip(1, false, {{0.15f, "SwingStart"}, {0.3f, "IdleBeat"}});
    if (c.blend >= 0) {
      auto& t = first->addTransition(0, 1);
      t.hasExitTime = true;
      t.exitTime = 0.5f;
      t.duration = c.blend;
    }
    auto second = std::make_shared<AnimatorController>();
    second->addState("Other", clip(1, true, {}, 2.f));
    animator_->setController(std::move(first));  // the animator holds the only reference
    probe_->hits.clear();
    // Runs in the middle of update and can end the life of the controller whose events are being
    // delivered, so update must not go on reading its states or clips afterwards.
    probe_->onSwingStart = [&] { animator_->setController(c.clear ? nullptr : second); };
    for (float dt : c.steps) animator_->update(dt);
    EXPECT_EQ(probe_->names(), std::vector<std::string>{"SwingStart"});  // nothing after the swap
    animator_->update(0.1f);
    // With no controller the state name is empty and a further update is still allowed.
    EXPECT_EQ(animator_->currentStateName(), c.clear ? "" : "Other");
    if (!c.clear) {
      EXPECT_FLOAT_EQ(sword_->transform().localPosition().x, 2.f);
    }
    // The handler holds c and second by reference, so it is removed before they go out of scope.
    probe_->onSwingStart = nullptr;
  }
}

// Compares what one animator's observer, the engine-wide observer and the probe's operations each
// receive from the same updates.
TEST_F(AnimTest, ObserversSeeEveryFiredEventInOrderAcrossAFrameJump) {
  struct Seen {
    std::string object, clip, name;
    float clipTime;
    double stateTime;
    float speed;
    // Exact comparison of floats works here because it is used between two records of the same
    // fired events; the computed times are checked against the expected values with a tolerance.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> mine, everyone;
  auto record = [](std::vector<Seen>& into) {
    return [&into](const FiredClipEvent& e) {
      into.push_back({e.object.name(), e.clipName, e.name, e.clipTime, e.stateTime, e.speed});
    };
  };
  const int mineId = animator_->eventFired.subscribe(record(mine));
  const int allId = Animator::anyEventFired().subscribe(record(everyone));

  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->addState("Loop", clip(0.5f, true, {{0.4f, "IdleBeat"}, {0.1f, "SwingStartHold"}, {0.0f, "SwingEndHold"}}), 2.f);
  animator_->setController(ctrl);
  // Enemy has no sword and no probe, so its events reach the observers without any component to
  // handle them.
  engine::Object* other = engine::Object::create("Enemy");
  auto& otherAnimator = other->addComponent<Animator>();
  otherAnimator.setController(ctrl);

  animator_->update(0.6f);  // 1.2 s of clip time at speed 2: 2.4 loops in one step
  // 0.06 s at speed 2 is 0.12 s of clip time, enough for the events at 0 and 0.1. These two become
  // entries 8 and 9 of the engine-wide list, after Fighter's eight.
  otherAnimator.update(0.06f);
  const std::vector<Seen> expected = {
      {"Fighter", "clip", "SwingEndHold", 0.0f, 0.0, 2.f}, {"Fighter", "clip", "SwingStartHold", 0.1f, 0.1, 2.f},
      {"Fighter", "clip", "IdleBeat", 0.4f, 0.4, 2.f},     {"Fighter", "clip", "SwingEndHold", 0.0f, 0.5, 2.f},
      {"Fighter", "clip", "SwingStartHold", 0.1f, 0.6, 2.f}, {"Fighter", "clip", "IdleBeat", 0.4f, 0.9, 2.f},
      {"Fighter", "clip", "SwingEndHold", 0.0f, 1.0, 2.f}, {"Fighter", "clip", "SwingStartHold", 0.1f, 1.1, 2.f},
  };
  ASSERT_EQ(mine.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mine[i].name, expected[i].name);
    EXPECT_EQ(mine[i].object, "Fighter");
    EXPECT_EQ(mine[i].clip, "clip");
    // Clip time starts over in each loop while state time keeps growing: the second IdleBeat is at
    // 0.4 in the clip but at 0.5 + 0.4 = 0.9 in the state.
    EXPECT_FLOAT_EQ(mine[i].clipTime, expected[i].clipTime);
    EXPECT_NEAR(mine[i].stateTime, expected[i].stateTime, 1e-6);
    EXPECT_FLOAT_EQ(mine[i].speed, 2.f);
  }
  // The operation table still had each, in the same order; the engine-wide observer saw both objects.
  std::vector<std::string> names;
  for (const Seen& s : mine) names.push_back(s.name);
  EXPECT_EQ(probe_->names(), names);
  ASSERT_EQ(everyone.size(), mine.size() + 2);
  EXPECT_TRUE(std::equal(mine.begin(), mine.end(), everyone.begin()));
  EXPECT_EQ(everyone[8].object, "Enemy");
  EXPECT_EQ(everyone[9].name, "SwingStartHold");

  // When the next blow lands follows from the clip's timings and the playback speed.
  EXPECT_FLOAT_EQ(animator_->playbackSpeed(), 2.f);
  EXPECT_NEAR(animator_->currentClipTime(), 0.2f, 1e-5f);
  EXPECT_EQ(animator_->currentClip()->eventTimes("IdleBeat"), std::vector<float>{0.4f});
  // The result is in real seconds, so the clip distance is divided by the speed: (0.4 - 0.2) / 2 =
  // 0.1.
  EXPECT_NEAR(animator_->secondsUntilEvent("IdleBeat").value(), 0.1, 1e-6);
  // This event has already passed in the current loop, so the wait runs through the wrap to the
  // next start: (0.5 - 0.2) / 2 = 0.15.
  EXPECT_NEAR(animator_->secondsUntilEvent("SwingEndHold").value(), 0.15, 1e-6);
  EXPECT_FALSE(animator_->secondsUntilEvent("NoSuchEvent").has_value());

  animator_->eventFired.unsubscribe(mineId);
  // The engine-wide observer list is not tied to this test's animator, and the callback writes
  // into a local vector, so it must be taken off before the vector is gone.
  Animator::anyEventFired().unsubscribe(allId);
  // One more second of clip time, two full loops with events in them, so the unchanged sizes show
  // that both observers are really off.
  animator_->update(0.5f);
  EXPECT_EQ(mine.size(), expected.size());
  EXPECT_EQ(everyone.size(), expected.size() + 2);
}

TEST(AnimatorHash, ParameterIdsAreStableAcrossRuns) {
  // Fixed values: any change of the hash breaks saved ids and content.
  static_assert(stringToHash("Stage") == 773196749);
  EXPECT_EQ(Animator::stringToHash("AttackValue"), 1834083138);
  // Ids are signed and may be negative, so a negative value must not be read as "not found".
  EXPECT_EQ(Animator::stringToHash("AttackSpeed"), -855168376);
  EXPECT_EQ(Animator::stringToHash("IdleValue"), -363742480);
  // Names are hashed with their case, so two parameters that differ only in case have different
  // ids here.
  EXPECT_NE(stringToHash("Stage"), stringToHash("stage"));
}

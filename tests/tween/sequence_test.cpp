/*
 * Checks how sequences place child tweens, intervals and callbacks on one timeline and how they
 * play it back. Each test builds a sequence between frames, advances simulated time with the
 * fixture's frame stepping, then compares values, start times or frame numbers with hand-computed
 * ones. Where start times matter, probe tweens log into a list held by the fixture, and the test
 * looks them up by name. The animated floats are locals captured by reference, so they must
 * outlive the frames that drive them.
 */
#include <string>
#include <vector>

#include "tween_fixture.hpp"

using tween::Ease;
using tween::LoopType;

namespace {

class Sequences : public TweenTest {
 protected:
  // A linear float tween that records the time (seconds since the test began) it started at.
  tween::Tween probe(float& v, float end, float duration, const char* name) {
    return floatTween(v, end, duration).setEase(Ease::Linear).onStart([this, name] {
      starts.emplace_back(name, engine::Time::time());
    });
  }
  // Gives the first recorded start for a name. A probe that did not start yields -1, which lies
  // outside the tolerance of the expected times and so fails the check.
  double startOf(const std::string& name) const {
    for (auto& s : starts)
      if (s.first == name) return s.second;
    return -1;
  }
  std::vector<std::pair<std::string, double>> starts;
};

TEST_F(Sequences, AppendJoinInsertAndIntervalsLayOutTheTimeline) {
  float a = 0, b = 0, c = 0, d = 0;
  auto s = tween::sequence();
  s.append(probe(a, 1, 1.f, "a"))
      .join(probe(b, 1, 0.5f, "b"))
      .appendInterval(0.5f)
      .append(probe(c, 1, 1.f, "c"))
      .insert(0.25f, probe(d, 1, 0.5f, "d"));
  // a fills 0 to 1 with b joined at 0, the interval runs to 1.5 and c ends at 2.5. Inserting d at
  // 0.25 only reaches 0.75, so it does not lengthen the sequence.
  EXPECT_FLOAT_EQ(s.duration(), 2.5f);
  // Started on the first frame that reaches their time.
  seconds(2.6);
  EXPECT_NEAR(startOf("a"), 1.0 / 60, 1e-9);
  EXPECT_NEAR(startOf("b"), 1.0 / 60, 1e-9);
  EXPECT_NEAR(startOf("d"), 0.25, 1e-6);
  EXPECT_NEAR(startOf("c"), 1.5, 1e-6);         // after the 1 s append and the 0.5 s interval
  EXPECT_FALSE(s.isActive());
  EXPECT_FLOAT_EQ(c, 1.f);
}

TEST_F(Sequences, ValuesFollowTheTimeline) {
  float v = 0.f;
  auto s = tween::sequence();
  s.append(floatTween(v, 10.f, 1.f).setEase(Ease::Linear)).appendInterval(0.5f).append(
      floatTween(v, 0.f, 1.f).setEase(Ease::Linear));
  seconds(0.5);
  EXPECT_NEAR(v, 5.f, 1e-3);
  seconds(0.75);  // 1.25: inside the interval
  EXPECT_FLOAT_EQ(v, 10.f);
  seconds(0.75);  // 2.0: the second tween started from 10 at 1.5
  EXPECT_NEAR(v, 5.f, 1e-3);
}

TEST_F(Sequences, CallbacksFireWhenThePositionPassesThem) {
  std::vector<std::pair<std::string, int64_t>> log;
  float v = 0.f;
  auto s = tween::sequence();
  s.appendCallback([&] { log.emplace_back("begin", engine::Time::frameCount()); })
      .append(floatTween(v, 1.f, 1.f))
      .insertCallback(0.5f, [&] { log.emplace_back("half", engine::Time::frameCount()); })
      .appendCallback([&] { log.emplace_back("end", engine::Time::frameCount()); })
      .onComplete([&] { log.emplace_back("complete", engine::Time::frameCount()); });
  seconds(1.1);
  using L = std::vector<std::pair<std::string, int64_t>>;
  // At 60 frames per second 0.5 s falls on frame 30 and 1 s on frame 60. The end callback sits at
  // the very end of the timeline, yet has to run before onComplete in that same frame.
  EXPECT_EQ(log, (L{{"begin", 1}, {"half", 30}, {"end", 60}, {"complete", 60}}));
}

TEST_F(Sequences, LoopsRestartAndYoyo) {
  float r = 0.f, y = 0.f;
  int callbacks = 0;
  auto restart = tween::sequence();
  restart.append(floatTween(r, 10.f, 1.f).setEase(Ease::Linear)).appendCallback([&] { ++callbacks; }).setLoops(3);
  auto yoyo = tween::sequence();
  yoyo.append(floatTween(y, 10.f, 1.f).setEase(Ease::Linear)).setLoops(2, LoopType::Yoyo);
  seconds(1.25);
  EXPECT_NEAR(r, 2.5f, 1e-3);  // back to the start value, a quarter in
  EXPECT_NEAR(y, 7.5f, 1e-3);  // on the way back
  seconds(2.0);
  EXPECT_FLOAT_EQ(r, 10.f);
  EXPECT_FLOAT_EQ(y, 0.f);
  // The callback sits at the end of the looped timeline, so it runs once per loop.
  EXPECT_EQ(callbacks, 3);
  EXPECT_FALSE(restart.isActive());
}

TEST_F(Sequences, KillWithAndWithoutCompleting) {
  float a = 0.f, b = 0.f;
  int endCallback = 0, childComplete = 0, seqKill = 0;
  auto s1 = tween::sequence();
  s1.append(floatTween(a, 10.f, 1.f).setEase(Ease::Linear).onComplete([&] { ++childComplete; }))
      .appendCallback([&] { ++endCallback; })
      .onKill([&] { ++seqKill; });
  auto s2 = tween::sequence();
  auto child = floatTween(b, 10.f, 1.f).setEase(Ease::Linear);
  s2.append(child);
  seconds(0.5);
  // Completing plays the rest of the timeline inside this call: the child finishes, the end
  // callback runs, and onKill follows. The checks below therefore need no further frame.
  s1.kill(true);
  s2.kill();
  EXPECT_FLOAT_EQ(a, 10.f);
  EXPECT_EQ(childComplete, 1);
  EXPECT_EQ(endCallback, 1);
  EXPECT_EQ(seqKill, 1);
  EXPECT_NEAR(b, 5.f, 1e-3);
  EXPECT_FALSE(child.isActive());  // nested tweens die with their sequence
  seconds(0.5);
  EXPECT_NEAR(b, 5.f, 1e-3);
}

TEST_F(Sequences, GotoWithoutPlayingAndBackToTheStart) {
  float a = 0.f, b = 0.f;
  auto s = tween::sequence();
  s.append(floatTween(a, 10.f, 1.f).setEase(Ease::Linear)).append(floatTween(b, 10.f, 1.f).setEase(Ease::Linear));
  // The jump passes over the whole first tween, which must land on 10, and stops halfway through
  // the second, leaving the sequence paused.
  s.goTo(1.5f);
  EXPECT_FLOAT_EQ(a, 10.f);
  EXPECT_NEAR(b, 5.f, 1e-4);
  EXPECT_FALSE(s.isPlaying());
  seconds(0.5);
  EXPECT_NEAR(b, 5.f, 1e-4);  // paused
  s.goTo(0.f);
  EXPECT_FLOAT_EQ(a, 0.f);
  EXPECT_FLOAT_EQ(b, 0.f);
  // The second argument resumes playback, so 0.5 s plus 0.25 s puts a at 7.5.
  s.goTo(0.5f, true);
  seconds(0.25);
  EXPECT_NEAR(a, 7.5f, 1e-3);
  s.kill();
}

TEST_F(Sequences, NestedSequencesDelaysAndLoopsTakeTheirFullLength) {
  float a = 0, b = 0, c = 0;
  auto inner = tween::sequence();
  inner.append(probe(a, 1, 0.5f, "a")).append(probe(b, 1, 0.5f, "b"));
  auto looped = probe(c, 1, 0.25f, "c").setDelay(0.5f).setLoops(2, LoopType::Yoyo);
  auto outer = tween::sequence();
  outer.append(inner).append(looped);
  float afterLooped = outer.duration();
  outer.appendCallback([] {});
  EXPECT_FLOAT_EQ(afterLooped, 2.f);  // 1 s inner, then 0.5 s delay + 2 x 0.25 s
  // The loops count here but the delay does not: 2 x 0.25 s. The parent sequence adds the 0.5 s
  // delay when it lays the tween out.
  EXPECT_FLOAT_EQ(looped.duration(true), 0.5f);
  seconds(1.75);
  EXPECT_NEAR(startOf("b"), 0.5, 1e-6);
  EXPECT_NEAR(startOf("c"), 1.5, 1e-6);
  EXPECT_NEAR(c, 1.f, 1e-3);  // at the turn of its yoyo
  seconds(0.3);
  EXPECT_FLOAT_EQ(c, 0.f);
  EXPECT_FALSE(outer.isActive());
}

TEST_F(Sequences, NestedTweensAreDrivenOnlyByTheirSequence) {
  engine::LogCapture logs;
  float v = 0.f;
  auto t = floatTween(v, 1.f, 1.f);
  auto s = tween::sequence();
  s.append(t);
  t.kill();  // refused with a warning
  EXPECT_TRUE(t.isActive());
  EXPECT_TRUE(t.isNested());
  auto other = tween::sequence();
  other.append(t);  // a tween joins one sequence only
  EXPECT_FLOAT_EQ(other.duration(), 0.f);
  // One warning comes from the refused kill, the other from the refused append.
  EXPECT_GE(logs.count(engine::LogLevel::Warning), 2u);
  // The sequence's scale reaches its child, so 0.5 s of frames covers the full 1 s tween.
  s.setTimeScale(2.f);
  seconds(0.5);
  EXPECT_FLOAT_EQ(v, 1.f);
}

}  // namespace

// Euler round trips (gimbal cases included), vector rotate-towards, camera screen/world round trips,
// random range ends, two-finger input and time-scale changes.
#include <cmath>

#include "engine/core/camera.hpp"
#include "engine/core/input.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "core_fixture.hpp"

using namespace engine;

namespace {
float deg(const Quat& a, const Quat& b) { return math::angle(a, b); }
// Compares by distance, so eps bounds the error of the whole vector and not that of each axis.
bool near(const Vec3& a, const Vec3& b, float eps = 1e-3f) { return glm::length(a - b) <= eps; }
}  // namespace

class MathCamera : public testing_support::CoreTest {};

TEST_F(MathCamera, EulerRoundTripsIncludingGimbalCases) {
  // At 90 or -90 degrees about x, the turns about y and z fall on the same axis. Many pairs of
  // angles then give one rotation, and the input angles can't be recovered. The value 270 is -90
  // written differently.
  const struct {
    Vec3 in;
    bool exactAngles;  // outside gimbal lock the angles themselves come back (in [0, 360))
  } cases[] = {
      {{0, 0, 0}, true},       {{10, 20, 30}, true},     {{-10, -20, -30}, true}, {{45, 180, 0}, true},
      {{80, 350, 15}, true},   {{89.5f, 40, 30}, true},  {{-89.5f, 40, 30}, true}, {{89.99f, 10, 70}, false},
      {{90, 0, 0}, false},     {{90, 30, 60}, false},    {{-90, 30, 60}, false},  {{270, 45, 45}, false},
      {{0, 0, 179.5f}, true},  {{30, 0, 359.9f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    Quat q = math::euler(c.in);
    Vec3 e = math::toEuler(q);
    // Compares rotations instead of angles, so it holds in the gimbal cases as well.
    EXPECT_LT(deg(math::euler(e), q), 0.03f) << "the same rotation comes back";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(e[i] >= 0.f && e[i] < 360.f) << e[i];
    if (c.exactAngles) {
      // Brings the input into the range that toEuler returns: -10 becomes 350, and 180 becomes 540
      // and then 180 again.
      Vec3 wrapped = glm::mod(c.in + Vec3(360.f), Vec3(360.f));
      for (int i = 0; i < 3; ++i) {
        float d = std::fmod(std::abs(e[i] - wrapped[i]), 360.f);
        // Measures the shorter way round the circle. A result of 359.99 for an input of 0 differs
        // by 359.99 one way but by only 0.01 the other, and passes.
        EXPECT_LT(std::min(d, 360.f - d), 0.02f) << "axis " << i << ": " << e[i] << " vs " << wrapped[i];
      }
    }
  }
}

TEST_F(MathCamera, RotateTowardsForVectorsStepsAngleAndLength) {
  const struct {
    const char* name;
    Vec3 from, to;
    // The two limits act independently. In the length limited case 10 radians is more than the
    // quarter turn needed, so the direction arrives, while the length goes only from 2 to 3 on its
    // way to 6.
    float maxRadians, maxLength;
    Vec3 expected;
  } cases[] = {
      {"quarter turn in steps", {1, 0, 0}, {0, 0, 1}, glm::radians(30.f), 0, {std::cos(glm::radians(30.f)), 0, std::sin(glm::radians(30.f))}},
      {"arrives and takes the length", {1, 0, 0}, {0, 0, 3}, 10.f, 5.f, {0, 0, 3}},
      {"length limited", {2, 0, 0}, {0, 6, 0}, 10.f, 1.f, {0, 3, 0}},
      {"same direction grows", {1, 0, 0}, {4, 0, 0}, 0.1f, 1.f, {2, 0, 0}},
      {"from zero moves", {0, 0, 0}, {0, 0, 2}, 1.f, 0.5f, {0, 0, 0.5f}},
      {"opposite turns by the step", {0, 0, 1}, {0, 0, -1}, glm::radians(90.f), 0, {-1, 0, 0}},
      {"a negative step turns away", {1, 0, 0}, {0, 1, 0}, glm::radians(-30.f), 0, {std::cos(glm::radians(30.f)), -std::sin(glm::radians(30.f)), 0}},
      {"turning away stops at the opposite", {1, 0, 0}, {0, 1, 0}, -10.f, 0, {0, -1, 0}},
      {"a tiny angle still steps", {1, 0, 0}, {1, 1e-3f, 0}, 1e-4f, 0, {std::cos(1e-4f), std::sin(1e-4f), 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 r = math::rotateTowards(c.from, c.to, c.maxRadians, c.maxLength);
    // Opposite vectors share no single plane to turn in, so any quarter turn off the start is
    // right and only length and angle are checked. The case is picked by the start of its name, so
    // a new name would send it to the exact comparison.
    if (std::string(c.name).starts_with("opposite")) {
      EXPECT_NEAR(glm::length(r), 1.f, 1e-4f);
      EXPECT_NEAR(math::angleBetween(r, c.from), 90.f, 1e-2f) << "a quarter turn off the start, any side";
    } else {
      EXPECT_TRUE(near(r, c.expected)) << r.x << "," << r.y << "," << r.z;
    }
  }
}

TEST_F(MathCamera, RotateTowardsForRotationsStepsAndTurnsAwayUpToTheOpposite) {
  // The target is a quarter turn from the start, so the two angles measured below add up to 90 as
  // long as the step goes towards it.
  const Quat from = math::identity(), to = math::euler({0, 90, 0});
  const struct {
    // A step of 500 stops at the target instead of passing it. A step of -30 ends 30 degrees from
    // the start and 120 from the target, and -500 stops at 180 from the target, which is 90 from
    // the start on the far side.
    float maxDegrees;
    float expectedFromStart;
    float expectedToTarget;
  } cases[] = {{30, 30, 60}, {90, 90, 0}, {500, 90, 0}, {0, 0, 90}, {-30, 30, 120}, {-500, 90, 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxDegrees);
    Quat r = math::rotateTowards(from, to, c.maxDegrees);
    EXPECT_NEAR(math::angle(from, r), c.expectedFromStart, 1e-2f);
    EXPECT_NEAR(math::angle(r, to), c.expectedToTarget, 1e-2f);
  }
}

TEST_F(MathCamera, ScreenAndWorldPointsRoundTripForBothProjections) {
  // Sets the size that the pixel positions below rely on: 540 wide and 960 high, with the centre
  // at (270, 480).
  Screen::setSize(540, 960);
  Object* o = Object::create("Cam");
  auto& cam = o->addComponent<Camera>();
  // The camera is moved and turned about two axes, so a missing offset or a swapped axis can't go
  // unnoticed.
  o->transform().setPosition({3, 8, -6});
  o->transform().setEulerAngles({35, -20, 0});
  // The first two numbers are pixels and the third is the depth. Centre, two opposite corners and
  // an inner point are covered.
  const Vec3 screens[] = {{270, 480, 10}, {0, 0, 1}, {540, 960, 25}, {100, 700, 3.5f}};
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam.orthographic = ortho;
    for (const Vec3& s : screens) {
      Vec3 w = cam.screenToWorldPoint(s);
      Vec3 back = cam.worldToScreenPoint(w);
      EXPECT_TRUE(near(back, s, 2e-2f)) << s.x << "," << s.y << "," << s.z << " -> " << back.x << "," << back.y << ","
                                        << back.z;
      // The dot product with the forward axis gives the depth along the view, which for a corner
      // is less than the distance from the camera in perspective.
      EXPECT_NEAR(glm::dot(w - o->transform().position(), o->transform().forward()), s.z, 1e-3f) << "z is the depth";
    }
  }
  // The screen centre lies on the view axis; an orthographic corner is offset by the half sizes.
  cam.orthographic = false;
  EXPECT_TRUE(near(cam.screenToWorldPoint({270, 480, 10}), o->transform().position() + o->transform().forward() * 10.f));
  cam.orthographic = true;
  cam.orthographicSize = 5;
  // Pixel (0, 0) is the top left corner. orthographicSize is half the height of the view, so the
  // corner lies 5 up and 5 * 540 / 960 = 2.8125 to the left.
  Vec3 topLeft = cam.screenToWorldPoint({0, 0, 2});
  Vec3 rel = topLeft - o->transform().position();
  EXPECT_NEAR(glm::dot(rel, o->transform().up()), 5.f, 1e-3f);
  EXPECT_NEAR(glm::dot(rel, o->transform().right()), -5.f * 540.f / 960.f, 1e-3f);
}

TEST_F(MathCamera, RandomRangesReachBothEndsAndNeverPassThem) {
  // Covers a range of one value, one given in reverse and one at 1e6, where neighbouring floats
  // are 0.0625 apart and rounding could easily carry a result past the end.
  const struct {
    float min, max;
  } floats[] = {{0.1f, 0.7f}, {-3.3f, 1e-3f}, {5.f, 5.f}, {2.f, -1.f}, {1e6f, 1e6f + 1.f}};
  for (const auto& f : floats) {
    SCOPED_TRACE(testing::Message() << f.min << ".." << f.max);
    float lo = std::min(f.min, f.max), hi = std::max(f.min, f.max);
    for (int i = 0; i < 20000; ++i) {
      float r = Random::range(f.min, f.max);
      // An assertion stops at the first bad draw instead of reporting thousands of them.
      ASSERT_TRUE(r >= lo && r <= hi) << r;
    }
  }
  // Both start outside the range, so the first draw replaces them. With five possible values, 2000
  // draws are practically certain to hit both ends.
  int lowest = 99, highest = -99;
  for (int i = 0; i < 2000; ++i) {
    int r = Random::range(-2, 3);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_EQ(lowest, -2);
  EXPECT_EQ(highest, 2) << "the integer maximum is exclusive";
  // An integer range whose maximum lies below its minimum gives the minimum. Unlike the float
  // version, it does not swap the ends.
  EXPECT_EQ(Random::range(4, 1), 4);
  float v = 0;
  for (int i = 0; i < 20000; ++i) v = std::max(v, Random::value());
  // A single draw lies above 0.999 about once in a thousand, so 20000 draws make a miss very
  // unlikely.
  EXPECT_GT(v, 0.999f);
  EXPECT_LE(v, 1.f);
}

TEST_F(MathCamera, TwoFingersAreTrackedApart) {
  // One step of the input script: the events fed before a frame, then what each finger must report
  // after it.
  struct Frame {
    std::function<void()> feed;
    bool down0, held0, up0, down1, held1, up1;
  };
  // Down and up each last for one frame, while held lasts from the press until the release and is
  // already false in the frame of the up. In the last step one finger goes up as the other comes
  // down, and neither event may show on the wrong finger.
  const Frame frames[] = {
      {[] { Input::feedPointerDown(0, {10, 10}); }, true, true, false, false, false, false},
      {[] { Input::feedPointerDown(1, {200, 300}); }, false, true, false, true, true, false},
      {[] { Input::feedPointerUp(0, {12, 10}); Input::feedPointerMove(1, {210, 320}); }, false, false, true, false, true, false},
      {[] {}, false, false, false, false, true, false},
      {[] { Input::feedPointerUp(1, {210, 320}); Input::feedPointerDown(0, {50, 60}); }, true, true, false, false, false, true},
  };
  int i = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(i++);
    // Fed before the frame, because the frame turns waiting events into the state that is read
    // below.
    f.feed();
    engine_->runFrame();
    EXPECT_EQ(Input::pointerDown(0), f.down0);
    EXPECT_EQ(Input::pointerHeld(0), f.held0);
    EXPECT_EQ(Input::pointerUp(0), f.up0);
    EXPECT_EQ(Input::pointerDown(1), f.down1);
    EXPECT_EQ(Input::pointerHeld(1), f.held1);
    EXPECT_EQ(Input::pointerUp(1), f.up1);
  }
  // A finger that has gone up keeps its last position.
  EXPECT_EQ(Input::pointerPosition(1), Vec2(210, 320));
  EXPECT_EQ(Input::pointerPosition(0), Vec2(50, 60));
}

TEST_F(MathCamera, TimeScaleChangesKeepScaledTimeContinuousAndExact) {
  // A frame lasts 1/60 second here, so the steps add 0.5, 0.5, 0, 0.5 and about 0.0167 seconds of
  // scaled time.
  const struct {
    float scale;
    int frames;
  } steps[] = {{1.f, 30}, {0.5f, 60}, {0.f, 10}, {2.f, 15}, {0.25f, 4}};
  double expected = 0;
  int64_t frame = 0;
  for (const auto& s : steps) {
    Time::setTimeScale(s.scale);
    Time::setTimeScale(s.scale);  // setting the same scale again changes nothing
    engine_->runFrames(s.frames);
    // Each stretch is weighed with the scale that held during it. A clock that applied the current
    // scale to all the time gone by would jump at each change.
    expected += s.frames * (1.0 / 60.0) * static_cast<double>(s.scale);
    frame += s.frames;
    EXPECT_NEAR(Time::time(), expected, 1e-12) << s.scale;
    // Compared for exact equality, so the clock has to come from the frame number. Adding up 1/60
    // frame by frame would gather rounding errors.
    EXPECT_EQ(Time::unscaledTime(), static_cast<double>(frame) * (1.0 / 60.0));
    EXPECT_FLOAT_EQ(Time::deltaTime(), s.scale / 60.f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.f / 60.f);
  }
  Time::setTimeScale(-3.f);
  // A negative scale becomes zero, so scaled time can stand still but never runs backwards.
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_LT(Time::realtimeSinceStartup(), 60.0) << "counts from the engine's start";
}

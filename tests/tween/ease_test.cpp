/*
 * Compares tween::evaluate with formulas worked out separately in double precision. A table pairs
 * eases with reference curves and one test samples them all at the same nine times. The remaining
 * tests cover what the table leaves out: the optional parameters of the back and elastic eases,
 * and the flash family, whose expected values are worked out by hand. Tolerances are needed
 * because the tested function takes float times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tween/ease.hpp"

using tween::Ease;

namespace {

constexpr double kPi = 3.141592653589793;

// Reference curves written from their textbook definitions, in double precision.
double bounceOut(double x) {
  // Four parabolas that meet at height 1. n1 is d1 squared, so the first reaches 1 at x = 1 / d1,
  // and the added constants lift the later, narrower arcs so that both their ends reach 1 as well.
  // For x = 0.5 the second arc gives 7.5625 * 0.04545^2 + 0.75, about 0.7656.
  const double n1 = 7.5625, d1 = 2.75;
  if (x < 1 / d1) return n1 * x * x;
  if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
  if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
  return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

// The reference is a std::function so that a row can hold either a lambda or bounceOut itself. The
// name only serves the failure message.
struct EaseCase {
  Ease ease;
  const char* name;
  std::function<double(double)> reference;
};

// Unset has the same reference as OutQuad, which fixes what an unset ease does. The flash eases
// are not listed; they have a test of their own below.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", [](double x) { return x; }},
    {Ease::InSine, "InSine", [](double x) { return 1 - std::cos(x * kPi / 2); }},
    {Ease::OutSine, "OutSine", [](double x) { return std::sin(x * kPi / 2); }},
    {Ease::InOutSine, "InOutSine", [](double x) { return -(std::cos(kPi * x) - 1) / 2; }},
    {Ease::InQuad, "InQuad", [](double x) { return x * x; }},
    {Ease::OutQuad, "OutQuad", [](double x) { return 1 - (1 - x) * (1 - x); }},
    {Ease::Unset, "Unset", [](double x) { return 1 - (1 - x) * (1 - x); }},
    {Ease::InOutQuad, "InOutQuad", [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }},
    {Ease::InCubic, "InCubic", [](double x) { return x * x * x; }},
    {Ease::OutCubic, "OutCubic", [](double x) { return 1 - std::pow(1 - x, 3); }},
    {Ease::InOutCubic, "InOutCubic", [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
    {Ease::InQuart, "InQuart", [](double x) { return std::pow(x, 4); }},
    {Ease::OutQuart, "OutQuart", [](double x) { return 1 - std::pow(1 - x, 4); }},
    {Ease::InOutQuart, "InOutQuart", [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2; }},
    {Ease::InQuint, "InQuint", [](double x) { return std::pow(x, 5); }},
    {Ease::OutQuint, "OutQuint", [](double x) { return 1 - std::pow(1 - x, 5); }},
    {Ease::InOutQuint, "InOutQuint", [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2; }},
    {Ease::InExpo, "InExpo", [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }},
    {Ease::OutExpo, "OutExpo", [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); }},
    {Ease::InOutExpo, "InOutExpo",
     [](double x) {
       // The bare formula misses the ends: at x = 0 it gives 2^-10 / 2, about 0.0005, far outside
       // the test's tolerance of 0.00002.
       if (x == 0 || x == 1) return x;
       return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
     }},
    {Ease::InCirc, "InCirc", [](double x) { return 1 - std::sqrt(1 - x * x); }},
    {Ease::OutCirc, "OutCirc", [](double x) { return std::sqrt(1 - std::pow(x - 1, 2)); }},
    {Ease::InOutCirc, "InOutCirc",
     [](double x) {
       return x < 0.5 ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2 : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
     }},
    {Ease::InElastic, "InElastic",
     [](double x) {
       // Here too the bare formula is off at 0, by about -0.0005, so the ends are returned as they
       // are.
       if (x == 0 || x == 1) return x;
       return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * (2 * kPi / 3));
     }},
    {Ease::OutElastic, "OutElastic",
     [](double x) {
       // At x = 1 the decaying wave still adds about 0.0005, hence the exact ends.
       if (x == 0 || x == 1) return x;
       return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * (2 * kPi / 3)) + 1;
     }},
    {Ease::InOutElastic, "InOutElastic",
     [](double x) {
       if (x == 0 || x == 1) return x;
       const double c5 = (2 * kPi) / 4.5;
       return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                      : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
     }},
    {Ease::InBack, "InBack", [](double x) { return 2.70158 * x * x * x - 1.70158 * x * x; }},
    {Ease::OutBack, "OutBack", [](double x) { return 1 + 2.70158 * std::pow(x - 1, 3) + 1.70158 * std::pow(x - 1, 2); }},
    {Ease::InOutBack, "InOutBack",
     [](double x) {
       // The in-out form widens the usual overshoot to about 2.595. Both halves give 0.5 at x =
       // 0.5, so the curve has no jump there.
       const double c2 = 1.70158 * 1.525;
       return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                      : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
     }},
    {Ease::InBounce, "InBounce", [](double x) { return 1 - bounceOut(1 - x); }},
    {Ease::OutBounce, "OutBounce", bounceOut},
    {Ease::InOutBounce, "InOutBounce",
     [](double x) { return x < 0.5 ? (1 - bounceOut(1 - 2 * x)) / 2 : (1 + bounceOut(2 * x - 1)) / 2; }},
};

TEST(Ease, EveryFamilyMatchesItsReferenceCurve) {
  // Includes both ends, where some curves have special cases, and 0.5, where the in-out curves
  // change formula.
  const double ts[] = {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0};
  for (const auto& c : kCases)
    for (double t : ts)
      EXPECT_NEAR(tween::evaluate(c.ease, static_cast<float>(t)), c.reference(t), 2e-5) << c.name << " t=" << t;
}

TEST(Ease, ParametersChangeBackAndElastic) {
  // Overshoot 3 for back.
  double t = 0.3;
  // An overshoot of 3 gives 4 * 0.027 - 3 * 0.09 = -0.162, so the curve is still below its start
  // at this time.
  EXPECT_NEAR(tween::evaluate(Ease::InBack, 0.3f, 3.f), 4 * t * t * t - 3 * t * t, 1e-6);
  // Elastic with amplitude 2 and period 0.5: a * 2^(-10t) * sin((t - s) 2pi / p) + 1, s = p/(2pi) asin(1/a).
  double a = 2, p = 0.5, s = p / (2 * kPi) * std::asin(1 / a);
  // With these values s is 0.5 / 2pi * pi/6, about 0.0417. That shift makes the wave start at 2 *
  // sin(-pi/6) + 1 = 0.
  for (double x : {0.1, 0.37, 0.8})
    EXPECT_NEAR(tween::evaluate(Ease::OutElastic, static_cast<float>(x), 2.f, 0.5f),
                a * std::pow(2, -10 * x) * std::sin((x - s) * 2 * kPi / p) + 1, 1e-5);
  // An amplitude below 1 counts as 1; a period of 0 means the default.
  EXPECT_NEAR(tween::evaluate(Ease::OutElastic, 0.4f, 0.f, 0.f), tween::evaluate(Ease::OutElastic, 0.4f), 1e-6);
}

TEST(Ease, FlashSwingsTheGivenNumberOfTimes) {
  // Three flashes: up, down, up.
  EXPECT_NEAR(tween::evaluate(Ease::Flash, 1.f / 6.f, 3.f, 0.f), 0.5, 1e-5);
  // Just short of the first peak at 1/3, hence the looser tolerance.
  EXPECT_NEAR(tween::evaluate(Ease::Flash, 0.3333f, 3.f, 0.f), 1.0, 1e-3);
  // 0.5 * 3 = 1.5, halfway through the second swing, on the way down.
  EXPECT_NEAR(tween::evaluate(Ease::Flash, 0.5f, 3.f, 0.f), 0.5, 1e-5);
  EXPECT_FLOAT_EQ(tween::evaluate(Ease::Flash, 1.f, 3.f, 0.f), 1.f);
  // An even count ends where it began.
  EXPECT_FLOAT_EQ(tween::evaluate(Ease::Flash, 1.f, 2.f, 0.f), 0.f);
  // With two swings the peak lies in the middle.
  EXPECT_NEAR(tween::evaluate(Ease::Flash, 0.5f, 2.f, 0.f), 1.0, 1e-5);
  // In/out shapes each swing; the weight softens the earlier swings only.
  EXPECT_NEAR(tween::evaluate(Ease::InFlash, 0.125f, 2.f, 0.f), 0.0625, 1e-5);
  // 0.125 of two swings is 0.25 of the first. In squares it to 0.0625, out gives 1 - 0.75^2 =
  // 0.4375, and in-out below gives 2 * 0.25^2 = 0.125.
  EXPECT_NEAR(tween::evaluate(Ease::OutFlash, 0.125f, 2.f, 0.f), 0.4375, 1e-5);
  EXPECT_LT(tween::evaluate(Ease::Flash, 0.25f, 2.f, 1.f), tween::evaluate(Ease::Flash, 0.25f, 2.f, 0.f));
  EXPECT_FLOAT_EQ(tween::evaluate(Ease::Flash, 0.75f, 2.f, 1.f), tween::evaluate(Ease::Flash, 0.75f, 2.f, 0.f));
  EXPECT_NEAR(tween::evaluate(Ease::InOutFlash, 0.125f, 2.f, 0.f), 0.125, 1e-5);
  // Weights over three flashes: > 0 grows the strength toward the last, < 0 fades it, the last is full.
  struct Weighted {
    float t, weight;
    double expected;
  };
  // Each expected value is the height within the swing times that swing's strength. At t = 0.25
  // the first swing is at 0.25 * 3 = 0.75, with strength 1/3 for weight 1 and 2/3 for weight -1.
  // At t = 0.75 the last swing is at 0.25 and the weight's sign makes no difference.
  const Weighted weighted[] = {{0.25f, 1.f, 0.75 / 3}, {0.5f, 1.f, 0.5 * 2 / 3}, {0.25f, -1.f, 0.75 * 2 / 3},
                               {0.5f, -1.f, 0.5 / 3},  {0.75f, -1.f, 0.25},     {0.75f, 1.f, 0.25}};
  for (const Weighted& w : weighted)
    EXPECT_NEAR(tween::evaluate(Ease::Flash, w.t, 3.f, w.weight), w.expected, 1e-5) << w.t << " " << w.weight;
  // Default: one flash is a plain ramp.
  EXPECT_NEAR(tween::evaluate(Ease::Flash, 0.4f), 0.4, 1e-6);
  EXPECT_TRUE(tween::isFlash(Ease::InOutFlash) && tween::isBack(Ease::OutBack) && tween::isElastic(Ease::InElastic));
  // Pins the enum's numbers: adding or moving a member ahead of these two fails here.
  EXPECT_EQ(static_cast<int>(Ease::InOutFlash), 35);
  EXPECT_EQ(static_cast<int>(Ease::InBounce), 29);
}

}  // namespace

/*
 * Checks animation curves by comparing evaluated values with known results. A table of key lists
 * drives the evaluation test, the second test covers the factory helpers and keys added one by
 * one, and the last reads curves from JSON through a FieldReader. The tests share no state; each
 * builds its own curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/animation_curve.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"

using engine::anim::AnimationCurve;
using engine::anim::Keyframe;

namespace {

struct CurveCase {
  const char* what;
  // A key lists time, value, in tangent, out tangent.
  std::vector<Keyframe> keys;
  float t;
  float expected;  // worked out by hand from the Hermite basis
};

// As an out tangent it marks a step: the segment keeps its left key's value, where the plain
// Hermite sum would become infinite.
const float kInf = std::numeric_limits<float>::infinity();

const CurveCase kCases[] = {
    {"empty curve", {}, 0.3f, 0.f},
    {"empty curve far out", {}, -100.f, 0.f},
    {"single key", {{0.5f, 3.f, 1.f, 1.f}}, 7.f, 3.f},
    {"flat tangents: smoothstep middle", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.5f},
    {"flat tangents: h01(0.25)", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
    {"unit tangents: a line", {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.3f, 0.3f},
    {"out tangent scaled by span", {{0, 0, 0, 2}, {2, 1, 0, 0}}, 1.f, 1.f},
    {"in tangent of the next key", {{0, 0, 0, 0}, {1, 0, -4, 0}}, 0.5f, 0.5f},
    {"middle segment of three", {{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}}, 2.f, 1.f},
    {"on a key", {{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}}, 1.f, 2.f},
    {"before the first key clamps", {{1, 4, 9, 9}, {2, 8, 9, 9}}, -3.f, 4.f},
    {"after the last key clamps", {{1, 4, 9, 9}, {2, 8, 9, 9}}, 2.5f, 8.f},
    {"hop curve beyond 1 clamps to the end", {{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}}, 1.2f, 0.f},
    {"hop curve at a quarter", {{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}}, 0.25f, 0.75f},
    {"infinite tangent holds the value", {{0, 2, 0, kInf}, {1, 5, 0, 0}}, 0.9f, 2.f},
    {"keys given out of order are sorted", {{1, 1, 0, 0}, {0, 0, 0, 0}}, 0.5f, 0.5f},
};

}  // namespace

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClamps) {
  for (const CurveCase& c : kCases) {
    AnimationCurve curve(c.keys);
    EXPECT_NEAR(curve.evaluate(c.t), c.expected, 1e-5f) << c.what;
  }
}

TEST(AnimationCurve, HelpersAndAddedKeys) {
  // The arguments run time, value, time, value: from 2 at time 0 to 10 at time 4, so time 1 gives
  // 2 + 8 / 4 = 4.
  EXPECT_NEAR(AnimationCurve::linear(0, 2, 4, 10).evaluate(1), 4.f, 1e-5f);
  EXPECT_NEAR(AnimationCurve::constant(0, 1, 7).evaluate(0.4f), 7.f, 1e-6f);
  AnimationCurve c;
  // Added as 2, 0, 1 to show that addKey keeps the keys sorted by time; 0.5 then falls midway
  // between values 0 and 3.
  c.addKey({2, 1, 0, 0});
  c.addKey({0, 0, 0, 0});
  c.addKey({1, 3, 0, 0});
  ASSERT_EQ(c.length(), 3u);
  EXPECT_EQ(c.keys()[1].time, 1.f);
  EXPECT_NEAR(c.evaluate(0.5f), 1.5f, 1e-5f);
}

TEST(AnimationCurve, ReadsFromFileFields) {
  engine::JsonValue doc(nlohmann::json::parse(R"({
    "arrays": [[0, 0, 0, 0], [1, 1, 0, 0]],
    "objects": {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]},
    "short": [[0, 5], [2, 5]],
    "empty": {},
    "bad": [[0, "x"]],
    "notACurve": 3
  })"));
  engine::FieldReader r(&doc, nullptr);
  AnimationCurve a, b, s, e, untouched = AnimationCurve::constant(0, 1, 9);
  engine::anim::readCurve(r, "arrays", a);
  engine::anim::readCurve(r, "objects", b);
  engine::anim::readCurve(r, "short", s);
  engine::anim::readCurve(r, "empty", e);
  // A missing field leaves the target as it was, so the constant 9 must survive.
  engine::anim::readCurve(r, "absent", untouched);
  EXPECT_NEAR(a.evaluate(0.25f), 0.15625f, 1e-5f);
  EXPECT_NEAR(b.evaluate(0.3f), 0.3f, 1e-5f);
  EXPECT_NEAR(s.evaluate(1), 5.f, 1e-6f);
  EXPECT_TRUE(e.empty());
  EXPECT_NEAR(untouched.evaluate(0.5f), 9.f, 1e-6f);
  AnimationCurve x;
  EXPECT_THROW(engine::anim::readCurve(r, "bad", x), engine::LoadError);
  EXPECT_THROW(engine::anim::readCurve(r, "notACurve", x), engine::LoadError);
}

// Value types and small helpers: the clock value, identifiers, numeric helpers, scene points.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "ecs/game/components/timer.hpp"
#include "ecs/utils/common_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/utils/uid.hpp"
#include "ecs/utils/uid_generator.hpp"
#include "engine/core/engine.hpp"

namespace {

using ecs::game::components::Timer;
using ecs::utils::CommonExtensions;
using ecs::utils::Uid;
using ecs::utils::UidGenerator;

// Pins down small value types and helpers with worked cases. Timer, Uid and the remap functions
// are checked as plain values. UidGenerator and engine::Random keep state that outlives a test, so
// their tests put it in a known condition first and reset it at the end, or the results would
// depend on test order. ScreenVariables is a scene component, so its test builds an engine before
// creating objects.
TEST(TimerTest, IncrementSetsTheTimeOfDay) {
  struct Case {
    float total;
    int h, m, s;
  } cases[] = {
      {0.f, 0, 0, 0}, {59.9f, 0, 0, 59}, {60.f, 0, 1, 0}, {3725.f, 1, 2, 5}, {90000.f, 1, 0, 0}, {86399.f, 23, 59, 59},
  };
  for (const Case& c : cases) {
    // Starting from 7, 7, 7 exposes a field that Increment leaves alone or adds to: the argument
    // is the total time, not a step. 3725 s is 3600 + 2 * 60 + 5, giving 1, 2, 5, while 90000 s is
    // 25 hours and wraps to hour 1. Fractions are cut, so 59.9 stays at 59.
    Timer t(7, 7, 7);
    t.Increment(c.total);
    EXPECT_EQ(t.Hours, c.h) << c.total;
    EXPECT_EQ(t.Minutes, c.m) << c.total;
    EXPECT_EQ(t.Seconds, c.s) << c.total;
  }
}

TEST(TimerTest, ConversionsTextAndEquality) {
  const Timer t(2, 5, 1);  // minutes, seconds, hours
  EXPECT_EQ(t.Hours, 1);
  EXPECT_EQ(t.Minutes, 2);
  EXPECT_EQ(t.Seconds, 5);
  // 1 * 3600 + 2 * 60 + 5 = 3725, whereas ToInt below counts just 2 * 60 + 5 = 125.
  EXPECT_FLOAT_EQ(t.ToFloat(), 3725.f);
  EXPECT_EQ(t.ToInt(), 125);  // hours ignored
  EXPECT_EQ(Timer(3, 9, 0).ToString(), "03 : 09");
  // Minutes above 59 are printed as they are, not carried into hours.
  EXPECT_EQ(Timer(75, 5, 0).ToString(), "75 : 05");
  // Equality looks at minutes and seconds; the differing hours do not matter.
  EXPECT_TRUE(Timer(2, 5, 1).Equals(Timer(2, 5, 0)));
  EXPECT_FALSE(Timer(2, 5, 0).Equals(Timer(2, 6, 0)));
  EXPECT_EQ(Timer::Zero().ToFloat(), 0.f);
  EXPECT_EQ(Timer::Max().Hours, 2147483647);
  EXPECT_EQ(Timer::Max().Seconds, 2147483647);
}

TEST(UidTest, TextFormRoundTripsAndBadTextIsRefused) {
  // The values include both ends of int. The lowest is written as a subtraction because 2147483648
  // does not fit an int literal.
  for (int v : {0, 7, -1, 2147483647, -2147483647 - 1}) {
    const Uid u(v);
    EXPECT_EQ(Uid::Parse(u.ToString()), u) << v;
  }
  EXPECT_EQ(Uid(7).ToString(), "Uid #7");
  EXPECT_EQ(Uid::Parse("Uid #-1"), Uid::Empty());
  EXPECT_EQ(static_cast<int32_t>(Uid::Empty()), -1);
  // The digits must run to the end of the text, so "12a" is refused although it starts with a
  // number.
  for (const char* bad : {"", "Uid #", "Uid #x", "Uid #12a"}) EXPECT_THROW(Uid::Parse(bad), std::invalid_argument) << bad;
  EXPECT_NE(Uid(1), Uid(2));
  EXPECT_EQ(std::hash<Uid>{}(Uid(9)), 9u);
}

TEST(UidGeneratorTest, NextSkipsReservedAndNeverRepeatsUntilCleared) {
  UidGenerator::Clear();
  UidGenerator::Reserve(Uid(0));
  UidGenerator::Reserve(Uid(1));
  EXPECT_EQ(UidGenerator::Next(), Uid(2));
  EXPECT_EQ(UidGenerator::Next(), Uid(3));
  // Reserving ahead of the counter leaves a hole: 4 is still handed out, then 5 is skipped and 6
  // follows.
  UidGenerator::Reserve(Uid(5));
  EXPECT_EQ(UidGenerator::Next(), Uid(4));
  EXPECT_EQ(UidGenerator::Next(), Uid(6));
  UidGenerator::Remove(Uid(5));  // free again, but the counter has moved on
  EXPECT_EQ(UidGenerator::Next(), Uid(7));
  UidGenerator::Clear();  // forgets reservations too
  EXPECT_EQ(UidGenerator::Next(), Uid(0));
  EXPECT_EQ(UidGenerator::Next(), Uid(1));
  UidGenerator::Clear();
}

TEST(CommonExtensionsTest, RemapsAndDirections) {
  // Whole-number arguments must still divide as floats; integer division would give 0.
  EXPECT_FLOAT_EQ(CommonExtensions::Remap01(3, 4), 0.75f);
  EXPECT_FLOAT_EQ(CommonExtensions::Remap01(1.5f, 3.f), 0.5f);
  // 5 lies halfway through 0..10, so the result lies halfway through 100..200.
  EXPECT_FLOAT_EQ(CommonExtensions::Remap(5.f, 0.f, 10.f, 100.f, 200.f), 150.f);
  EXPECT_FLOAT_EQ(CommonExtensions::Remap(20.f, 0.f, 10.f, 0.f, 1.f), 2.f);  // not clamped
  // Each axis is reduced to its sign on its own, so the result need not have length 1, and a zero
  // axis stays zero.
  EXPECT_EQ(CommonExtensions::GetDirection({3.f, -0.5f}), engine::Vec2(1.f, -1.f));
  EXPECT_EQ(CommonExtensions::GetDirection({0.f, 2.f}), engine::Vec2(0.f, 1.f));
}

TEST(CommonExtensionsTest, ShuffleKeepsTheElementsWorksPast255AndRepeatsWithASeed) {
  auto shuffled = [](uint64_t seed, size_t n) {
    engine::Random::seed(seed);
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    CommonExtensions::Shuffle(v);
    return v;
  };
  // Sizes 0 and 1 have nothing to swap; 255 and 256 sit on either side of the largest value a byte
  // can hold.
  for (size_t n : {0u, 1u, 2u, 255u, 256u, 1000u}) {
    auto v = shuffled(11, n);
    auto sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(n);
    std::iota(expected.begin(), expected.end(), 0);
    // Equality after sorting proves that no element was lost or doubled.
    EXPECT_EQ(sorted, expected) << n;
    EXPECT_EQ(v, shuffled(11, n)) << n;  // a seeded run repeats
  }
  EXPECT_NE(shuffled(11, 1000), shuffled(12, 1000));
  // every position is reachable: over many 3-element shuffles each element lands everywhere
  engine::Random::seed(5);
  // Indexed by element, then position. Each of the 9 cells expects 3000 / 3 = 1000 hits with a
  // standard deviation near 26, so 120 is a wide margin, and the fixed seed makes the counts
  // repeat.
  int counts[3][3] = {};
  for (int i = 0; i < 3000; ++i) {
    std::vector<int> v{0, 1, 2};
    CommonExtensions::Shuffle(v);
    for (int p = 0; p < 3; ++p) ++counts[v[p]][p];
  }
  for (auto& row : counts)
    for (int c : row) EXPECT_NEAR(c, 1000, 120);
  engine::Random::seed(std::nullopt);
}

TEST(ScreenVariablesTest, FirstMatchingKeyWinsAndMissingKeysFailWithTheirName) {
  engine::Engine eng;
  auto* a = engine::Object::create("A");
  auto* b = engine::Object::create("B");
  auto& sv = engine::Object::create("ScreenVariables")->addComponent<ecs::utils::ScreenVariables>();
  sv._points = {{"PlayerStart", &a->transform()}, {"PlayerStart", &b->transform()}};
  sv._floats = {{"Speed", 2.f}, {"Speed", 3.f}};
  sv._ints = {{"Count", 4}};
  EXPECT_EQ(&sv.GetTransformPoint("PlayerStart"), &a->transform());
  EXPECT_EQ(sv.FindTransformPoint("PlayerStart"), &a->transform());
  EXPECT_EQ(sv.FindTransformPoint("PlayerFinish"), nullptr);  // asked without an error
  EXPECT_EQ(sv.FindTransformPoint("playerstart"), nullptr);
  EXPECT_EQ(sv.GetFloatValue("Speed"), 2.f);
  EXPECT_EQ(sv.GetIntValue("Count"), 4);
  struct Miss {
    const char* key;
    // Selects the getter to call. "Speed" is stored as a float but asked for as an int, and
    // "Count" is an int asked for as a material, so a key must not be found in another type's
    // list.
    int which;
  } misses[] = {{"playerstart", 0}, {"Nope", 1}, {"Speed", 2}, {"Count", 3}};
  for (const Miss& m : misses) {
    try {
      switch (m.which) {
        case 0: sv.GetTransformPoint(m.key); break;
        case 1: sv.GetFloatValue(m.key); break;
        case 2: sv.GetIntValue(m.key); break;
        default: sv.GetMaterialValue(m.key); break;
      }
      ADD_FAILURE() << "no error for " << m.key;
    } catch (const std::out_of_range& e) {
      // The getters share one message, so it says "position" even when a number or a material was
      // asked for.
      EXPECT_EQ(std::string(e.what()), std::string("No position on scene with key ") + m.key + " was found!");
    }
  }
}

}  // namespace

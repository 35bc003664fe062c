// The level checker on real scene files: every shipped level passes, and each broken fixture under
// assets/scenes/test/ (tests/tools/level_check/make_fixtures.py) is caught, its fault named.
#include <gtest/gtest.h>

#include <string>

#include "level_checker.hpp"

namespace {

using tools::level_check::CheckLevel;
using tools::level_check::Fault;

// One fault per line, and an empty string for no faults, so a comparison with "" both asserts a
// sound level and prints what was found when it fails.
std::string All(const std::vector<Fault>& faults) {
  std::string out;
  for (const auto& f : faults) out += f.Text() + "\n";
  return out;
}

TEST(LevelCheck, SevenShippedLevelsPass) {
  const auto levels = tools::level_check::ShippedLevels(BULWARK_TEST_ASSETS);
  // The vectors are compared whole: an extra level, a lost one or a different order fails too.
  const std::vector<std::string> want = {"Level_01", "Level_02", "Level_03", "Level_04",
                                         "Level_05", "Level_06", "Level_07"};
  EXPECT_EQ(levels, want);
  for (const auto& level : levels) EXPECT_EQ(All(CheckLevel(BULWARK_TEST_ASSETS, level)), "") << level;
  EXPECT_EQ(All(CheckLevel(BULWARK_TEST_ASSETS, "test/LevelCheckSound")), "");
}

// Scene is only the ending of the fixture's name; the test puts "test/LevelCheck" before it.
// Object and Kind must match the fault's text to the letter.
struct BrokenCase {
  const char* Scene;
  const char* Object;
  const char* Kind;
};

const BrokenCase BROKEN[] = {
    {"NoCameraPoint", "CameraPreStart", "missing scene point"},
    {"UnreachableFinish", "PlayerFinish", "unreachable finish"},
    {"FinishFarFromConfetti", "PlayerFinish", "finish far from the confetti"},
    {"TriggerOffRoute", "Trigger_01", "trigger off the route"},
    {"TriggerOnLink", "Trigger_01", "trigger fires on a link"},
    {"EnemyStranded", "Enemy_02", "enemy can't reach the knight"},
    {"LinkOffMesh", "Loose Link", "link end off the mesh"},
    {"MissingTemplate", "Enemy_01", "missing template"},
    {"MissingMaterial", "Statue", "missing material"},
    {"MissingClip", "Enemy_01", "missing clip"},
    {"UnfairAttack", "Enemy_02", "unfair attack"},
    {"StalledAttack", "Enemy_02", "stalled attack"},
};

TEST(LevelCheck, EachBrokenFixtureIsNamedWithItsLevelObjectAndFault) {
  for (const auto& c : BROKEN) {
    const std::string scene = std::string("test/LevelCheck") + c.Scene;
    const auto faults = CheckLevel(BULWARK_TEST_ASSETS, scene);
    const std::string want = "[LevelChecker] " + scene + ": '" + c.Object + "': " + c.Kind;
    bool named = false;
    // rfind at position 0 is a prefix test, so the detail after the kind is free to change. For
    // the first row the text must begin "[LevelChecker] test/LevelCheckNoCameraPoint:
    // 'CameraPreStart': missing scene point". Other faults in the same scene are allowed.
    for (const auto& f : faults) named |= f.Text().rfind(want, 0) == 0;
    EXPECT_TRUE(named) << "expected \"" << want << "\" in:\n" << All(faults);
  }
}

TEST(LevelCheck, UnfairHoldIsMeasuredAtTheEnemysSwingHoldSpeed) {
  const auto faults = CheckLevel(BULWARK_TEST_ASSETS, "test/LevelCheckUnfairAttack");
  ASSERT_FALSE(faults.empty());
  // Attack0 holds 0.19 clip seconds: 0.38 s at the fixture's speed 0.5, far inside the 0.7 s window.
  EXPECT_NE(All(faults).find("Attack0: the hold lasts 0.38 s at swing-hold speed 0.50"), std::string::npos)
      << All(faults);
}

TEST(LevelCheck, MissingOrBrokenSceneFileIsAFaultNotACrash) {
  auto faults = CheckLevel(BULWARK_TEST_ASSETS, "test/NoSuchLevel");
  // The assertion ends the test here when the count is wrong, since faults[0] is read next.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Kind, "missing scene");
  faults = CheckLevel(BULWARK_TEST_ASSETS, "TestFlowBrokenFile");
  // Any number of faults will do here, but the unreadable scene must come first and its detail
  // must name the unknown component type.
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(faults[0].Kind, "unreadable scene") << All(faults);
  EXPECT_NE(faults[0].Detail.find("NoSuchComponentType"), std::string::npos) << All(faults);
  // 5000 arrays deep: refused as the engine would, without walking the checker off its stack.
  faults = CheckLevel(BULWARK_TEST_ASSETS, "test/LevelCheckTooDeep");
  // Exactly one fault: nothing further may be reported about a file that was refused. The kind
  // also differs from the "unreadable scene" above.
  ASSERT_EQ(faults.size(), 1u) << All(faults);
  EXPECT_EQ(faults[0].Kind, "unreadable file");
}

}  // namespace

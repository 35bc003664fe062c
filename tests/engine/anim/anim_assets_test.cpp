// Clips and controllers read from files, and an animator declared in a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "anim_fixture.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/scene.hpp"

namespace fs = std::filesystem;
using namespace engine::anim;

namespace {

// Loads animation clips and controllers from JSON and plays them in a running engine. Each test
// gets its own temporary asset root, with the test animations copied in and a small scene written
// beside them, and an engine built on that root with a fixed seed. The tests then load assets
// directly, step the scene frame by frame, or write broken files into the same root and read the
// error. Type registration has to precede any load that names those types.
class AnimAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAnimTypes();
    anim_test::registerProbe();
    root_ = fs::temp_directory_path() / ("bulwark_anim_" + std::to_string(::getpid()));
    // A leftover folder must go first: a recursive copy without an overwrite option fails on files
    // that already exist.
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    fs::copy(fs::path(BULWARK_TEST_ASSETS) / "anim", root_ / "anim", fs::copy_options::recursive);
    write("scenes/Fight.json", R"({"objects": [
      {"id": 1, "name": "Fighter",
       "components": [{"type": "EventProbe"},
                      {"type": "Animator", "controller": "anim/controllers/TestFighter"}],
       "children": [{"id": 2, "name": "Sword"}]}]})");
    engine::EngineConfig cfg;
    cfg.assets = root_;
    cfg.seed = 1;
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::log::setEcho(false);
  }
  void TearDown() override {
    // The engine goes before the folder its assets came from.
    engine_.reset();
    engine::log::setEcho(true);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is fully on disk before a
  // load follows. The target folder must already exist.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }

  fs::path root_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace

TEST_F(AnimAssetsTest, ControllerAndClipsLoadFromFiles) {
  auto c = engine::assets().load<AnimatorController>("anim/controllers/TestFighter");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->parameters.size(), 4u);
  EXPECT_EQ(c->parameters[0].id, stringToHash("Stage"));
  EXPECT_EQ(c->parameters[1].type, ParamType::Float);
  EXPECT_FLOAT_EQ(c->parameters[1].defaultFloat, 1.f);
  EXPECT_EQ(c->parameters[3].type, ParamType::Trigger);
  // defaultState is an index into states, just as findState and findParameter return positions and
  // not names.
  EXPECT_EQ(c->states[c->defaultState].name, "Idle");
  EXPECT_EQ(c->transitions.front().from, kAnyState);  // any-state transitions come first
  const auto& swing = c->states[c->findState("Attack")];
  ASSERT_TRUE(swing.clip);
  EXPECT_EQ(swing.speedParameter, c->findParameter("AttackSpeed"));
  ASSERT_EQ(swing.clip->events.size(), 4u);
  EXPECT_EQ(swing.clip->events[0].function, "SwingStart");  // sorted by time
  // std::get throws if the argument holds another type, so this checks the kind of the value as
  // well as the value.
  EXPECT_EQ(std::get<int>(swing.clip->events[3].argument), 3);
  ASSERT_EQ(swing.clip->tracks.size(), 1u);  // two curves on one child
  EXPECT_TRUE(swing.clip->tracks[0].has(Channel::PosX));
  EXPECT_TRUE(swing.clip->tracks[0].has(Channel::EulerY));
  EXPECT_EQ(engine::assets().load<AnimationClip>("anim/clips/TestSwing"), swing.clip);  // loaded once
}

TEST_F(AnimAssetsTest, SceneAnimatorPlaysStatesCurvesAndEvents) {
  engine_->scenes().loadScene("Fight");
  engine::Object* fighter = engine_->scenes().find("Fighter");
  auto* animator = fighter->getComponent<Animator>();
  auto* probe = fighter->getComponent<anim_test::EventProbe>();
  engine::Transform* sword = fighter->transform().find("Sword");
  ASSERT_TRUE(animator && probe && sword);

  engine_->runFrames(30);  // idle, half way up its bob
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_NEAR(sword->localPosition().y, 0.25f, 0.02f);
  // 61 frames in all, just past one second at 60 frames a second, by which time the beat has fired
  // exactly once.
  engine_->runFrames(31);
  EXPECT_EQ(probe->names(), std::vector<std::string>{"IdleBeat"});

  // Cleared so that the list compared below holds the events of the swing alone.
  probe->hits.clear();
  animator->setInteger("Stage", 2);
  engine_->runFrames(30);  // 0.5 s into the swing
  EXPECT_EQ(animator->currentStateName(), "Attack");
  EXPECT_NEAR(sword->localPosition().x, 0.5f, 0.03f);
  EXPECT_NEAR(sword->localEulerAngles().y, 45.f, 2.f);
  // Stage returns to 0 while the clip is still playing, so the value that started the attack is
  // gone by the time Idle comes back.
  animator->setInteger("Stage", 0);
  engine_->runFrames(40);  // the clip ends and blends back to idle
  EXPECT_EQ(probe->names(), (std::vector<std::string>{"SwingStart", "SwingStartHold", "SwingEndHold", "Count"}));
  EXPECT_EQ(probe->hits[3].arg, 3);
  EXPECT_EQ(animator->currentStateName(), "Idle");

  animator->setInteger("Stage", 5);
  // One frame is enough: the current state already names the target of the transition.
  engine_->runFrame();
  EXPECT_EQ(animator->currentStateName(), "Death");
}

TEST_F(AnimAssetsTest, BadFilesFailWithTheFieldNamed) {
  struct Bad {
    const char* file;
    const char* text;
    // Text the error message must contain, so that whoever wrote the file can find the faulty
    // entry.
    const char* fragment;
  };
  // Each text breaks one rule: an unknown property, an event without a function, an undeclared
  // parameter, a missing target state, an empty state list and an unknown mode. BadMode declares
  // P, so the mode is the only thing left to refuse.
  const Bad cases[] = {
      {"anim/BadProperty", R"({"type": "AnimationClip", "curves": [{"path": "", "property": "colour.r", "keys": []}]})",
       "colour.r"},
      {"anim/BadEvent", R"({"type": "AnimationClip", "events": [{"time": 0.5}]})", "function"},
      {"anim/BadParam", R"({"type": "AnimatorController", "states": [{"name": "A"}],
        "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Nope"}]}]})", "Nope"},
      {"anim/BadState", R"({"type": "AnimatorController", "states": [{"name": "A"}],
        "transitions": [{"from": "A", "to": "Missing"}]})", "Missing"},
      {"anim/NoStates", R"({"type": "AnimatorController", "states": []})", "at least one state"},
      {"anim/BadMode", R"({"type": "AnimatorController", "parameters": [{"name": "P", "type": "int"}],
        "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
        "conditions": [{"parameter": "P", "mode": "between"}]}]})", "between"},
  };
  for (const Bad& b : cases) {
    // The extension is added for writing only; load takes the name without it.
    write(std::string(b.file) + ".json", b.text);
    try {
      // The asset type is read from the text itself, so a new case needs no extra field but must
      // spell out its type.
      if (std::string(b.text).find("AnimationClip") != std::string::npos)
        engine::assets().load<AnimationClip>(b.file);
      else
        engine::assets().load<AnimatorController>(b.file);
      // Reached only when the load succeeds. An exception other than LoadError passes the catch
      // and fails the test too.
      ADD_FAILURE() << b.file << " loaded";
    } catch (const engine::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
    }
  }
}

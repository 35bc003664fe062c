// The scene change as players meet it: one timeline in frames, refusals and failures that never
// freeze the game, and twenty changes that leave nothing behind.
#include <algorithm>

#include "engine/core/assets.hpp"
#include "engine/core/object_store.hpp"
#include "engine/ui/graphic.hpp"
#include "flow_fixture.hpp"

namespace flow_test {
namespace {

using engine::LogLevel;

// Drives a scene manager frame by frame and checks what a change does to the black screen, the
// loaded scenes, the game-init signals and the log. Requests go in through LoadScene or
// ReloadScene, then frames are stepped directly or through finishChange before results are read
// from the fixture. probes().runs and gameInits keep growing within a test, so checks after
// several changes compare with an earlier size or a running total. The first test also stores
// scene events with their frames in a Timeline, which turns their order into number comparisons.
struct Timeline {
  std::vector<std::pair<std::string, int64_t>> events;
  // Gives the frame of the first event with this name, or -1 if it never came. A missing "loaded
  // TestFlowB" therefore fails its check, since -1 is not greater than the frame of the unload
  // before it.
  int64_t at(const std::string& what) const {
    for (auto& [w, f] : events)
      if (w == what) return f;
    return -1;
  }
};

TEST_F(FlowTest, ChainRunsInItsFramesAndOrder) {
  Timeline t;
  // Both handlers write to the local t by reference, so they have to be unsubscribed before the
  // test returns.
  const int loadedId = engine_->scenes().sceneLoaded.subscribe(
      [&](engine::Scene& s) { t.events.emplace_back("loaded " + s.name(), frame()); });
  const int unloadingId = engine_->scenes().sceneUnloading.subscribe(
      [&](engine::Scene& s) { t.events.emplace_back("unloading " + s.name(), frame()); });
  EXPECT_FLOAT_EQ(manager->GetProgress(), 0.f);  // before any load

  const int64_t call = frame();
  manager->LoadScene("TestFlowB");
  EXPECT_TRUE(blackScreenShown()) << "opened in the call";
  EXPECT_EQ(manager->CurrentScene(), "TestFlowB") << "set once the chain has started";
  EXPECT_TRUE(manager->IsLoading());

  // -1 means not seen yet. The loop gives up after 200 frames, and a moment that never came then
  // fails the frame differences below instead of hanging the test.
  int64_t covered = -1, uncovered = -1;
  for (int i = 0; i < 200 && (uncovered < 0); ++i) {
    frames(1);
    float a = blackScreen->image->color.a;
    if (covered < 0 && a >= 1.f) covered = frame();
    // The end of the cover is looked for only once the game-init signal has come, so a black
    // screen that closed too early would be recorded late and miss the 12-frame check.
    if (!gameInits.empty() && uncovered < 0 && !blackScreenShown()) uncovered = frame();
  }
  engine_->scenes().sceneLoaded.unsubscribe(loadedId);
  engine_->scenes().sceneUnloading.unsubscribe(unloadingId);
  ASSERT_EQ(probes().runs.size(), 1u);
  EXPECT_EQ(probes().runs[0].first, "B") << "the new scene's game context ran";
  const int64_t contextRun = probes().runs[0].second;

  // 0.2 s at 60 frames a second is 12 frames, counted from the frame of the LoadScene call.
  EXPECT_EQ(covered - call, 12) << "0.2 s fade-in at 1/60 s";
  // Loading scene in, old scene out, new scene in, loading scene out: each in a later frame, in order.
  std::vector<std::string> order;
  // Dropping the frames lets the whole sequence be compared at once, so an extra or repeated scene
  // event fails as well as a missing one.
  for (auto& [w, f] : t.events) order.push_back(w);
  EXPECT_EQ(order, (std::vector<std::string>{"loaded LoadingScene", "unloading TestFlowA", "loaded TestFlowB",
                                             "unloading LoadingScene"}));
  // Greater than covered - 1 allows the same frame: the loading scene may arrive in the frame that
  // reaches full black, but not before it.
  EXPECT_GT(t.at("loaded LoadingScene"), covered - 1);
  EXPECT_GT(t.at("unloading TestFlowA"), t.at("loaded LoadingScene"));
  EXPECT_GT(t.at("loaded TestFlowB"), t.at("unloading TestFlowA"));
  EXPECT_GT(t.at("unloading LoadingScene"), t.at("loaded TestFlowB"));
  EXPECT_GE(contextRun, t.at("unloading LoadingScene"));
  ASSERT_EQ(gameInits.size(), 1u);
  // With the context run in frame 100, the hide starts in frame 115 and the signal comes in 116.
  // The next check takes one off the signal's frame to get back to 115, so the screen must be gone
  // in frame 127.
  EXPECT_EQ(gameInits[0] - contextRun, 15 + 1) << "15 waiting frames, then the hide, then the signal";
  EXPECT_EQ(uncovered - (gameInits[0] - 1), 12) << "closed after its 0.2 s fade-out";
  EXPECT_FALSE(manager->IsLoading());
  EXPECT_EQ(loadedSceneNames(), std::vector<std::string>{"TestFlowB"});
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
}

TEST_F(FlowTest, ProgressAveragesTheTwoLoads) {
  manager->LoadScene("TestFlowB");
  float seen = 0;
  bool sawMiddle = false;
  // The frame limit is an absolute frame number, not a count from the call; it ends the loop if
  // the manager never becomes free.
  while (manager->IsLoading() && frame() < 300) {
    frames(1);
    float p = manager->GetProgress();
    EXPECT_GE(p, seen) << "never goes back";
    if (p > 0.f && p < 1.f) sawMiddle = true;
    seen = p;
  }
  EXPECT_TRUE(sawMiddle);
  EXPECT_FLOAT_EQ(manager->GetProgress(), 1.f);
}

TEST_F(FlowTest, ReloadRunsTheWholeChainOnTheSameScene) {
  manager->LoadScene("TestFlowB");
  ASSERT_TRUE(finishChange());
  manager->ReloadScene();
  ASSERT_TRUE(finishChange());
  frames(2);
  // Runs of both changes are in the list, so the reload is entry 1. The single loaded TestFlowB
  // checked below shows that the reload replaced the scene and did not add a second copy.
  ASSERT_EQ(probes().runs.size(), 2u);
  EXPECT_EQ(probes().runs[1].first, "B");
  EXPECT_EQ(loadedSceneNames(), std::vector<std::string>{"TestFlowB"});
  EXPECT_EQ(gameInits.size(), 2u);
}

// Each refused or failing request, then a load that works.
TEST_F(FlowTest, RefusalsAndFailuresNeverFreezeTheNextLoad) {
  // One row per bad request. Every row must leave its log fragment, send no signal and let the
  // next load work; rows with runsChain set must also log an error with the step and keep the
  // black screen up.
  struct Case {
    const char* name;
    std::function<void(game::scene_loading::SceneLoadingManager&)> request;
    const char* logged;     // fragment of the line it leaves
    bool runsChain;          // a chain starts (and fails later) rather than a refusal up front
  };
  const Case cases[] = {
      {"splash", [](auto& m) { m.LoadScene(app::EScene::SplashScene); }, "Refused to load \"SplashScene\"", false},
      {"loading scene", [](auto& m) { m.LoadScene(std::string("LoadingScene")); }, "Refused to load \"LoadingScene\"",
       false},
      {"no file", [](auto& m) { m.LoadScene(std::string("Level_99")); }, "no scene file", false},
      {"path", [](auto& m) { m.LoadScene(std::string("../scenes/TestFlowB")); }, "not a scene name", false},
      {"enum value", [](auto& m) { m.LoadScene(static_cast<app::EScene>(42)); }, "scene value 42", false},
      {"no context", [](auto& m) { m.LoadScene(std::string("TestFlowNoContext")); },
       "Cannot find context with name: [GAME CONTEXT]", true},
      {"context fails", [](auto& m) { m.LoadScene(std::string("TestFlowFailingContext")); }, "asked to fail", true},
      {"broken file", [](auto& m) { m.LoadScene(std::string("TestFlowBrokenFile")); }, "TestFlowBrokenFile", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so a fragment logged by an earlier row can't satisfy this one.
    logs.clear();
    const size_t initsBefore = gameInits.size();
    c.request(*manager);
    ASSERT_TRUE(finishChange()) << "the manager is free again";
    // A working change signals 16 frames after its context runs, so 30 frames leave room for a
    // wrong late signal to show up in the count.
    frames(30);
    EXPECT_TRUE(logs.contains(c.logged)) << c.logged;
    EXPECT_EQ(gameInits.size(), initsBefore) << "no game-init for a change that did not happen";
    if (c.runsChain) {
      EXPECT_TRUE(logs.contains(LogLevel::Error, "[SceneLoadingManager] Loading")) << "scene and step logged";
      EXPECT_TRUE(blackScreenShown()) << "no half-built scene shows";
    }
    // A working load afterwards: it ends uncovered, with its signal.
    manager->LoadScene("TestFlowA");
    ASSERT_TRUE(finishChange());
    // The fade-out takes 12 frames, so 14 are enough for the black screen to be gone.
    frames(14);
    EXPECT_EQ(gameInits.size(), initsBefore + 1);
    EXPECT_FALSE(blackScreenShown());
    EXPECT_EQ(manager->CurrentScene(), "TestFlowA");
    auto names = loadedSceneNames();
    // From the second row on, the pass before ended with TestFlowA loaded, so a count of 1 means
    // the old copy went out. The count of 0 below catches a loading scene stranded by a failed
    // chain.
    EXPECT_EQ(std::count(names.begin(), names.end(), "TestFlowA"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "LoadingScene"), 0);
  }
}

TEST_F(FlowTest, ASecondRequestDuringAChangeIsRefused) {
  manager->LoadScene("TestFlowB");
  manager->LoadScene("TestFlowB");  // a double tap in the same frame
  // 20 frames are past the 12-frame fade-in, so this request meets the chain at a later step than
  // the double tap did.
  frames(20);
  manager->ReloadScene();  // and one mid-chain
  ASSERT_TRUE(finishChange());
  frames(20);
  EXPECT_EQ(probes().runs.size(), 1u) << "one chain, one context";
  EXPECT_EQ(loadedSceneNames(), std::vector<std::string>{"TestFlowB"});
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "[SceneLoadingManager] Refused to load \"TestFlowB\""));
  EXPECT_EQ(gameInits.size(), 1u);
}

// Twenty changes with double requests and a failing scene among them: one level at a time, every
// change ends with its signal, and objects and cached assets are the same after the last as after the first.
TEST_F(FlowTest, TwentyChangesLeaveNothingBehind) {
  // Baselines are taken after the first change, so what that change itself loads and caches is not
  // counted as left behind. Pass 0 ends in TestFlowB and pass 19 in TestFlowA, so both scenes must
  // come to the same object and asset counts; adding an object to just one of them breaks the
  // final comparison.
  size_t objectsAfterFirst = 0, assetsAfterFirst = 0;
  int expectedInits = 0;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const std::string next = i % 2 == 0 ? "TestFlowB" : "TestFlowA";
    // The failing change does not raise expectedInits: it must send no signal, and the load right
    // after it has to recover.
    if (i == 7) {
      manager->LoadScene(std::string("TestFlowNoContext"));
      ASSERT_TRUE(finishChange());
    }
    manager->LoadScene(next);
    // Refused because the first request is already running, so each pass adds one signal, not two.
    manager->LoadScene(next);
    ASSERT_TRUE(finishChange());
    frames(15);
    ++expectedInits;
    EXPECT_EQ(static_cast<int>(gameInits.size()), expectedInits);
    EXPECT_EQ(loadedSceneNames(), std::vector<std::string>{next});
    if (i == 0) {
      objectsAfterFirst = engine_->objects().count();
      assetsAfterFirst = engine_->assets().cachedCount();
    }
  }
  EXPECT_EQ(engine_->objects().count(), objectsAfterFirst);
  EXPECT_EQ(engine_->assets().cachedCount(), assetsAfterFirst);
  for (auto& l : logs.lines()) {
    // Lines above Info are accepted only if they come from the doubled requests or from the
    // failing scene of pass 7; any other warning or error fails the test.
    if (l.level == LogLevel::Info) continue;
    EXPECT_TRUE(l.text.find("Refused") != std::string::npos || l.text.find("TestFlowNoContext") != std::string::npos ||
                  l.text.find("[GAME CONTEXT]") != std::string::npos)
        << l.text;
  }
}

}  // namespace
}  // namespace flow_test

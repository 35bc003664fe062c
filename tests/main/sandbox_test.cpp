// The shipped Sandbox scene as a player meets it: loaded with every layer registered, clicked.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/graphic.hpp"
#include "main/game_types.hpp"

using namespace engine;

namespace {
Object* findDeep(std::string_view name) {
  for (Scene* s : scenes().loadedScenes())
    for (Object* root : s->rootObjects()) {
      Object* found = nullptr;
      root->walk([&](Object& o) {
        if (!found && o.name() == name) found = &o;
      });
      if (found) return found;
    }
  return nullptr;
}
}  // namespace

TEST(Sandbox, ClickingTheShieldButtonPlaysItsSoundsAndChangesTheTip) {
  EngineConfig cfg;
  cfg.assets = BULWARK_TEST_ASSETS;
  cfg.seed = 1;
  cfg.appFolder = std::filesystem::temp_directory_path() / "bulwark_sandbox_test";
  Engine eng(cfg);
  bulwark::registerGameTypes();
  LogCapture logs;
  eng.scenes().loadScene("Sandbox");
  eng.runFrames(3);
  EXPECT_EQ(logs.count(LogLevel::Error), 0u);

  auto* tip = findDeep("Tip")->getComponent<ui::Text>();
  auto* click = findDeep("Click")->getComponent<audio::AudioSource>();
  auto* music = findDeep("Audio")->getComponent<audio::AudioSource>();
  ASSERT_TRUE(tip && click && music);
  EXPECT_TRUE(music->isPlaying()) << "the music loop starts with the scene";
  EXPECT_FALSE(click->isPlaying());

  // The button sits bottom-centre: 380 + 75 reference pixels up, at half scale in a 540 x 960 window.
  Vec2 centre(270.f, 960.f - 455.f * 0.5f);
  Input::feedPointerDown(0, centre);
  eng.runFrame();
  Input::feedPointerUp(0, centre);
  eng.runFrame();
  EXPECT_NE(tip->text().find("Blocked!"), std::string::npos) << tip->text();
  EXPECT_TRUE(click->isPlaying());

  // A press that slides off the button before release is no click.
  tip->setText("unchanged");
  Input::feedPointerDown(0, centre);
  eng.runFrame();
  Input::feedPointerMove(0, {20.f, 100.f});
  Input::feedPointerUp(0, {20.f, 100.f});
  eng.runFrame();
  EXPECT_EQ(tip->text(), "unchanged");
  std::filesystem::remove_all(cfg.appFolder);
}

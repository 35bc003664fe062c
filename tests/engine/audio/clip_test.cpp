// Clips load from the resources folder by path without extension; scene files name them the same way.
#include "audio_fixture.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

using namespace engine;
using namespace engine::audio;

namespace {

// Runs without a sound device: loading clips and following a source's clock need none.
class ClipTest : public audio_test::AudioTest {
 protected:
  void SetUp() override { startEngine(false); }
};

TEST_F(ClipTest, EveryGameSoundLoadsAsShortMonoClip) {
  // Reads the project's own resources instead of the scratch folder; startEngine resets the root
  // for the next test.
  Resources::setRoot(std::filesystem::path(BULWARK_TEST_ASSETS) / "resources");
  struct Expect {
    const char* path;
    double maxSeconds;
  };
  // The limits are upper bounds on length in seconds, not exact lengths, so a sound can be
  // re-edited within them.
  const Expect sounds[] = {{"Sound/Ui/Click", 0.2},         {"Sound/Fx/Swing", 1.0},
                           {"Sound/Fx/ShieldBlock", 1.0},   {"Sound/Fx/PerfectParry", 1.5},
                           {"Sound/Fx/HitTaken", 1.0},      {"Sound/Fx/CounterStrike", 1.0},
                           {"Sound/Fx/EnemyHurt", 1.0},     {"Sound/Fx/EnemyDeath", 1.5},
                           {"Sound/Fx/Confetti", 1.5},      {"Sound/Music/Theme", 30.0}};
  for (const auto& s : sounds) {
    SCOPED_TRACE(s.path);
    auto clip = Resources::load<AudioClip>(s.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), s.path);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_GT(clip->length(), 0.02);
    EXPECT_LE(clip->length(), s.maxSeconds);
    int peak = 0;
    // Widened to int before abs, since -32768 has no positive counterpart in 16 bits.
    for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 8000);  // audible, not a silent placeholder
  }
}

TEST_F(ClipTest, LoadsByPathOnceAndMissingOrUnsafePathsGiveNull) {
  copyResource("Sound/Fx/Swing.wav");
  auto first = Resources::load<AudioClip>("Sound/Fx/Swing");
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->length(), 0.3, 0.01);
  // Taken after the first load, so the second request must return the same shared clip and leave
  // the count unchanged.
  size_t loads = Resources::loadCount();
  EXPECT_EQ(Resources::load<AudioClip>("Sound/Fx/Swing"), first);
  EXPECT_EQ(Resources::loadCount(), loads);

  LogCapture log;
  // Two of these point at the Swing file copied above, one by adding the extension and one by
  // climbing out of the folder and back. Their null results therefore come from the form of the
  // path, not from an absent file.
  for (const char* bad : {"Sound/Fx/Nope", "Sound/Fx/Swing.wav", "", "../resources/Sound/Fx/Swing", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Resources::load<AudioClip>(bad));
  }
  EXPECT_TRUE(log.contains(LogLevel::Warning, "[Resources]"));

  // A file that is there but is no sound is reported, and still gives null.
  write("resources/Sound/Fx/Broken.wav", "not a wave file");
  EXPECT_FALSE(Resources::load<AudioClip>("Sound/Fx/Broken"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "Broken.wav"));
}

TEST_F(ClipTest, SceneSourcesNameClipsByResourcePath) {
  // The scratch folder starts without resources, so the scene's clip must be copied in before the
  // load.
  copyResource("Sound/Music/Theme.wav");
  write("scenes/Music.json", R"({"objects": [{"id": 1, "name": "Music", "components": [
      {"type": "AudioSource", "clip": "Sound/Music/Theme", "loop": true, "volume": 0.4,
       "ignoreListenerPause": true}]}]})");
  write("scenes/Broken.json", R"({"objects": [{"id": 1, "name": "Music", "components": [
      {"type": "AudioSource", "clip": "Sound/Music/Missing"}]}]})");
  scenes().loadScene("Music");
  auto* music = scenes().activeScene()->findRoot("Music")->getComponent<AudioSource>();
  ASSERT_TRUE(music);
  ASSERT_TRUE(music->clip());
  EXPECT_TRUE(music->loop());
  EXPECT_FLOAT_EQ(music->volume(), 0.4f);
  EXPECT_TRUE(music->ignoreListenerPause());
  EXPECT_TRUE(music->isPlaying());  // plays on awake by default
  // At 60 steps a second, 30 frames move the clock from 0 to 30 / 60 = 0.5 s.
  engine_->runFrames(30);
  EXPECT_NEAR(music->time(), 0.5, 1e-6);

  // Caught by hand rather than with EXPECT_THROW because the message matters: it must name both
  // the field and the missing path, so that a scene's author can find the mistake.
  try {
    scenes().loadScene("Broken");
    FAIL() << "a missing clip must fail the load";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("clip"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Sound/Music/Missing"), std::string::npos) << e.what();
  }
}

}  // namespace

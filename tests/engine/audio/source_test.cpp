// Sources keep the same state with the sound device open (dummy driver) and without one.
#include <SDL_mixer.h>

#include <limits>

#include "audio_fixture.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

using namespace engine;
using namespace engine::audio;

namespace {

class SourceTest : public audio_test::AudioTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { startEngine(GetParam()); }
  AudioSource& makeSource() {
    auto& s = Object::create("Speaker")->addComponent<AudioSource>();
    s.setPlayOnAwake(false);
    return s;
  }
  // With a device, what the mixer does must match what the source says.
  void expectMixer(int playing, int paused) {
    if (!device_) return;
    EXPECT_EQ(Mix_Playing(-1), playing);
    EXPECT_EQ(Mix_Paused(-1), paused);
  }
};

struct ClockCase {
  const char* name;
  bool loop, ignoreListenerPause, pause, listenerPause;
  float timeScale;
  int framesAfter;  // after 6 frames of play, with the pauses and time scale applied
  bool playing;     // isPlaying()
  bool sounding;    // the clip still holds a voice (playing or held)
  double time;
};

// A 0.5 s clip at 60 frames a second.
const ClockCase kClockCases[] = {
    {"advances", false, false, false, false, 1.f, 9, true, true, 15 / 60.0},
    {"stops at the end", false, false, false, false, 1.f, 25, false, false, 0.0},
    {"loops", true, false, false, false, 1.f, 34, true, true, 40 / 60.0 - 0.5},
    {"own pause holds", false, false, true, false, 1.f, 12, false, true, 0.1},
    {"listener pause holds", false, false, false, true, 1.f, 12, true, true, 0.1},
    {"ignores listener pause", false, true, false, true, 1.f, 12, true, true, 0.3},
    {"runs on unscaled time", false, false, false, false, 0.f, 9, true, true, 15 / 60.0},
};

TEST_P(SourceTest, ClockFollowsPlayPauseLoopAndEnd) {
  auto clip = audio_test::toneClip(0.5);
  for (const auto& c : kClockCases) {
    SCOPED_TRACE(c.name);
    auto& s = makeSource();
    s.setClip(clip);
    s.setLoop(c.loop);
    s.setIgnoreListenerPause(c.ignoreListenerPause);
    s.play();
    engine_->runFrames(6);
    if (c.pause) s.pause();
    AudioListener::setPause(c.listenerPause);
    Time::setTimeScale(c.timeScale);
    engine_->runFrames(c.framesAfter);
    EXPECT_EQ(s.isPlaying(), c.playing);
    EXPECT_EQ(s.clipPlaying(), c.sounding);
    EXPECT_NEAR(s.time(), c.time, 1e-6);
    bool held = c.pause || (c.listenerPause && !c.ignoreListenerPause);
    expectMixer(c.sounding ? 1 : 0, c.sounding && held ? 1 : 0);

    // Releasing the pauses lets the clock go on from where it was held.
    s.unpause();
    AudioListener::setPause(false);
    Time::setTimeScale(1.f);
    double before = s.time();
    engine_->runFrames(3);
    if (c.sounding && before + 3 / 60.0 < 0.5) {
      EXPECT_NEAR(s.time(), before + 3 / 60.0, 1e-6);
    }
    s.object().destroy();
    engine_->runFrame();
    expectMixer(0, 0);
  }
}

TEST_P(SourceTest, OneShotsOverlapEndOnTheirOwnAndStopWithTheSource) {
  auto& fx = makeSource();
  fx.setIgnoreListenerPause(true);  // effects stay audible while music is paused
  auto& music = makeSource();
  music.setClip(audio_test::toneClip(2.0, "music"));
  music.setLoop(true);
  music.play();
  auto shortClip = audio_test::toneClip(0.2, "short");
  fx.playOneShot(shortClip);
  engine_->runFrames(6);  // 0.1 s
  fx.playOneShot(shortClip, 0.5f);
  AudioListener::setPause(true);
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_EQ(fx.oneShotCount(), 2u);
  expectMixer(3, 1);

  engine_->runFrames(7);  // first shot over (0.217 s), second still on (0.117 s)
  EXPECT_EQ(fx.oneShotCount(), 1u);
  EXPECT_FALSE(fx.clipPlaying());
  EXPECT_NEAR(music.time(), 0.1, 1e-6);  // held by the listener pause
  engine_->runFrames(6);
  EXPECT_EQ(fx.oneShotCount(), 0u);
  EXPECT_FALSE(fx.isPlaying());

  fx.playOneShot(shortClip);
  fx.stop();
  music.stop();
  EXPECT_EQ(fx.oneShotCount(), 0u);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.time(), 0.0);
  expectMixer(0, 0);
}

TEST_P(SourceTest, PlayWithoutClipAndDisableAreSafe) {
  auto& s = makeSource();
  s.play();
  EXPECT_FALSE(s.isPlaying());
  s.setClip(audio_test::toneClip(1.0));
  s.play();
  engine_->runFrames(3);
  s.setEnabled(false);  // a disabled source is silent
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0);
  s.setPlayOnAwake(true);
  s.setEnabled(true);  // and starts again on enable when it plays on awake
  EXPECT_TRUE(s.isPlaying());
  s.setClip(audio_test::toneClip(1.0, "other"));  // a new clip stops the old one
  EXPECT_FALSE(s.isPlaying());
  expectMixer(0, 0);
}

TEST_P(SourceTest, VolumesOutsideTheRangeOrNaNAreClampedWithNaNAsSilence) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float volume, scale;
    float expectedVolume;  // source and master volume
    int mixerShot;         // mixer volume of the one-shot's channel
  };
  const Case cases[] = {
      {"NaN volume", nan, 1.f, 0.f, 0},
      {"NaN scale", 1.f, nan, 1.f, 0},
      {"infinite scale on a silent source", 0.f, inf, 0.f, 0},
      {"below the range", -inf, 1.f, 0.f, 0},
      {"above the range", 7.f, 0.5f, 1.f, MIX_MAX_VOLUME / 2},
  };
  auto clip = audio_test::toneClip(1.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = makeSource();
    s.setVolume(c.volume);
    EXPECT_EQ(s.volume(), c.expectedVolume);
    AudioListener::setVolume(c.volume);
    EXPECT_EQ(AudioListener::volume(), c.expectedVolume);
    s.playOneShot(clip, c.scale);
    if (device_) {
      ASSERT_EQ(Mix_Playing(0), 1);  // the one voice, on the first free channel
      EXPECT_NEAR(Mix_Volume(0, -1), c.mixerShot, 1);
      EXPECT_NEAR(Mix_MasterVolume(-1), c.expectedVolume * MIX_MAX_VOLUME, 1);
    }
    s.stop();
  }
  AudioListener::setVolume(1.f);
}

INSTANTIATE_TEST_SUITE_P(Modes, SourceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DummyDevice" : "Headless"; });

}  // namespace

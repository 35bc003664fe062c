// The device opens on SDL's dummy driver when there is no usable one, and never starts video.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "audio_fixture.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"

using namespace engine::audio;

namespace {

// Sets an environment variable for one scope and puts the earlier state back on exit, also when an
// ASSERT returns early.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
    // the variable was unset, which differs from set but empty.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Held as a pointer, not copied, so the name must outlive this object; a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AudioDevice, FallsBackToTheDummyDriverWithoutStartingVideo) {
  // The first name selects the dummy driver directly; the second matches no driver, so open() has
  // to fall back.
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    EnvVar env("SDL_AUDIODRIVER", driver);
    ASSERT_TRUE(AudioDevice::open());
    EXPECT_TRUE(AudioDevice::active());
    EXPECT_EQ(AudioDevice::driver(), "dummy");
    EXPECT_GT(AudioDevice::frequency(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    AudioDevice::close();
    EXPECT_FALSE(AudioDevice::active());
    EXPECT_EQ(AudioDevice::driver(), "");
  }
}

class DeviceMixTest : public audio_test::AudioTest {
 protected:
  void SetUp() override { startEngine(true); }
};

TEST_F(DeviceMixTest, ClipsPlayOnTheMixerAndSurviveADeviceRestart) {
  auto clip = audio_test::toneClip(1.0);
  auto& s = engine::Object::create("Speaker")->addComponent<AudioSource>();
  s.setClip(clip);
  s.play();
  // Channel -1 asks the mixer for the number of playing channels.
  EXPECT_EQ(Mix_Playing(-1), 1);
  // Restarting the device leaves the source's state; the next play uses the new device.
  AudioDevice::close();
  ASSERT_TRUE(AudioDevice::open());
  EXPECT_TRUE(s.isPlaying());
  s.play();
  EXPECT_EQ(Mix_Playing(-1), 1);
  s.stop();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace

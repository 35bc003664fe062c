/*
 * Sets up and clears away what the audio tests run on: a scratch assets folder, an engine and, on
 * request, an open sound device. A test calls startEngine first, then fills the folder with
 * copyResource or write, and TearDown undoes it. The resource cache and listener pause are reached
 * through static calls, so they are reset here to keep one test from affecting the next.
 */
#include "audio_fixture.hpp"

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/audio/resources.hpp"
#include "engine/core/time.hpp"

namespace audio_test {

std::shared_ptr<engine::audio::AudioClip> toneClip(double seconds, const std::string& name) {
  // The count is cut to whole samples: 0.5 s gives 11025.
  std::vector<int16_t> samples(static_cast<size_t>(seconds * 22050));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(2000 * std::sin(6.2831853 * 440.0 * static_cast<double>(i) / 22050));
  return std::make_shared<engine::audio::AudioClip>(name, std::move(samples), 1, 22050);
}

void AudioTest::startEngine(bool device) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string id = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterized tests have slashes in their names, which would otherwise turn into nested
  // folders.
  for (auto& c : id)
    if (c == '/') c = '_';
  root_ = std::filesystem::temp_directory_path() / ("bulwark_audio_" + std::to_string(::getpid()) + "_" + id);
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_ / "scenes");
  engine::audio::registerAudioTypes();
  engine::audio::Resources::setRoot({});
  engine::audio::Resources::clear();
  engine::EngineConfig cfg;
  cfg.assets = root_;
  cfg.seed = 7;
  cfg.appFolder = root_ / "app";
  engine_ = std::make_unique<engine::Engine>(cfg);
  // Stored before the device opens, because a failed ASSERT returns at once and TearDown still
  // reads it.
  device_ = device;
  if (device) {
    ASSERT_TRUE(engine::audio::AudioDevice::open());
  }
}

void AudioTest::TearDown() {
  // The engine goes first, while the clips and device its sources may use still exist.
  engine_.reset();
  engine::audio::AudioListener::setPause(false);
  engine::audio::Resources::clear();
  if (device_) engine::audio::AudioDevice::close();
  if (!root_.empty()) std::filesystem::remove_all(root_);
}

void AudioTest::copyResource(const std::string& rel) {
  auto to = root_ / "resources" / rel;
  // copy_file doesn't create missing parent folders.
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(std::filesystem::path(BULWARK_TEST_ASSETS) / "resources" / rel, to,
                             std::filesystem::copy_options::overwrite_existing);
}

void AudioTest::write(const std::string& rel, const std::string& text) {
  std::filesystem::create_directories((root_ / rel).parent_path());
  std::ofstream(root_ / rel) << text;
}

}  // namespace audio_test

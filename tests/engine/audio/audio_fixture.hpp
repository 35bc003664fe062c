#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"

namespace audio_test {

// A clip of `seconds` of a quiet tone, mono 22050 Hz.
std::shared_ptr<engine::audio::AudioClip> toneClip(double seconds, const std::string& name = "tone");

// An engine on the fixed step over a temporary assets folder; with `device`, the sound device is
// open (SDL's dummy driver in tests) for the whole test.
class AudioTest : public ::testing::Test {
 protected:
  void startEngine(bool device);
  void TearDown() override;
  void copyResource(const std::string& rel);  // from the project's assets/resources
  void write(const std::string& rel, const std::string& text);

  std::filesystem::path root_;
  std::unique_ptr<engine::Engine> engine_;
  bool device_ = false;
};

}  // namespace audio_test

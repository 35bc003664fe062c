#pragma once
// A decoded sound: signed 16-bit interleaved samples. Loaded from .wav or .ogg files; the copy
// converted for the open device is made on first play.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"

namespace engine::audio {

class AudioClip : public Asset {
 public:
  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);
  ~AudioClip() override;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Decodes a .wav or .ogg file; null with `error` set when it can't be read.
  static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file, std::string* error = nullptr);
  // For Resources::load: `base` has no extension; tries .wav, then .ogg. Null when neither exists;
  // a file that exists but can't be decoded is logged as an error and also gives null.
  static std::shared_ptr<AudioClip> loadResource(const std::filesystem::path& base, const std::string& name);

  const std::string& name() const { return name_; }
  double length() const;  // seconds
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int64_t frames() const;  // samples per channel
  const std::vector<int16_t>& samples() const { return samples_; }

  // The mixer chunk in the open device's format, built on first use; null when headless.
  void* deviceChunk();

 private:
  struct DeviceCopy;
  std::string name_;
  std::vector<int16_t> samples_;
  int channels_;
  int frequency_;
  std::unique_ptr<DeviceCopy> device_;
};

}  // namespace engine::audio

/*
 * Decodes .wav and .ogg files into signed 16-bit samples and keeps them beside a second copy
 * converted to the open device's format. loadResource finds a file by extension and hands it to
 * loadFile, which calls the matching decoder. AudioDevice::play gets the converted copy from
 * deviceChunk, which builds it once per device generation and again after the device was reopened.
 * The mixer reads that copy in place, so it must outlive playback, and the destructor halts the
 * channels that use it.
 */
#include "engine/audio/audio_clip.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_device.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {

// The chunk points into the buffer beside it. Clips hold this by pointer, so the chunk address the
// mixer knows stays the same while the copy lives.
struct AudioClip::DeviceCopy {
  uint64_t generation = 0;
  std::vector<Uint8> buffer;
  Mix_Chunk chunk{};
};

namespace {

// Converts raw audio of any SDL format to signed 16-bit at the same rate and channel count.
bool toS16(const SDL_AudioSpec& format, const Uint8* data, Uint32 bytes, std::vector<int16_t>& out,
           std::string& error) {
  SDL_AudioCVT cvt;
  int rc = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, format.channels, format.freq);
  if (rc < 0) {
    error = SDL_GetError();
    return false;
  }
  // SDL converts in place, so the buffer needs len_mult times the input size: 1000 bytes of 8-bit
  // audio become 2000 bytes.
  std::vector<Uint8> buf(static_cast<size_t>(bytes) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
  std::memcpy(buf.data(), data, bytes);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(bytes);
  if (rc > 0 && SDL_ConvertAudio(&cvt) != 0) {
    error = SDL_GetError();
    return false;
  }
  // With rc 0 the input already has the target format and no conversion ran, so its own size
  // counts. The division below drops an odd last byte: 2001 bytes give 1000 samples.
  size_t outBytes = rc > 0 ? static_cast<size_t>(cvt.len_cvt) : bytes;
  out.resize(outBytes / sizeof(int16_t));
  std::memcpy(out.data(), buf.data(), out.size() * sizeof(int16_t));
  return true;
}

std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, const std::string& name, std::string& error) {
  SDL_AudioSpec format;
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &format, &data, &bytes)) {
    error = SDL_GetError();
    return nullptr;
  }
  std::vector<int16_t> samples;
  bool ok = toS16(format, data, bytes, samples, error);
  // Freed before the check, so a failed conversion releases SDL's buffer too.
  SDL_FreeWAV(data);
  if (!ok) return nullptr;
  return std::make_shared<AudioClip>(name, std::move(samples), format.channels, format.freq);
}

std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file, const std::string& name, std::string& error) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  int frames = stb_vorbis_decode_filename(file.c_str(), &channels, &rate, &out);
  if (frames < 0 || channels <= 0 || rate <= 0) {
    std::free(out);
    error = "not a readable Ogg Vorbis file";
    return nullptr;
  }
  // The decoder counts frames per channel, so 1000 stereo frames are 2000 values.
  std::vector<int16_t> samples(out, out + static_cast<size_t>(frames) * channels);
  std::free(out);
  return std::make_shared<AudioClip>(name, std::move(samples), channels, rate);
}

}  // namespace

// The fallbacks for channels and frequency keep frames() and length() from dividing by zero.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels > 0 ? channels : 1),
      frequency_(frequency > 0 ? frequency : 22050) {}

AudioClip::~AudioClip() {
  // A copy from another generation is on no channel, since closing the device halts them all. A
  // current one must be halted here, before its buffer is freed with device_.
  if (device_ && device_->generation == AudioDevice::generation()) AudioDevice::haltChunk(&device_->chunk);
}

int64_t AudioClip::frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }

double AudioClip::length() const { return static_cast<double>(frames()) / frequency_; }

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, std::string* error) {
  std::string why;
  std::string name = file.stem().string();
  std::string ext = file.extension().string();
  // The cast matters: tolower is undefined for negative char values.
  for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::shared_ptr<AudioClip> clip;
  if (ext == ".wav")
    clip = loadWav(file, name, why);
  else if (ext == ".ogg")
    clip = loadOgg(file, name, why);
  else
    why = "unsupported file type '" + ext + "'";
  if (!clip && error) *error = why;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadResource(const std::filesystem::path& base, const std::string& name) {
  for (const char* ext : {".wav", ".ogg"}) {
    auto file = base;
    // Appends to the name as it stands, so a dot in it survives: "Theme.v2" becomes
    // "Theme.v2.wav".
    file += ext;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::string error;
    auto clip = loadFile(file, &error);
    // A .wav that can't be decoded ends the search; an .ogg beside it is not tried.
    if (!clip) {
      log::error("[AudioClip] Can't read " + file.string() + ": " + error);
      return nullptr;
    }
    clip->name_ = name;
    return clip;
  }
  return nullptr;
}

void* AudioClip::deviceChunk() {
  if (!AudioDevice::active()) return nullptr;
  if (device_ && device_->generation == AudioDevice::generation()) return &device_->chunk;
  auto copy = std::make_unique<DeviceCopy>();
  copy->generation = AudioDevice::generation();
  SDL_AudioCVT cvt;
  Uint32 bytes = static_cast<Uint32>(samples_.size() * sizeof(int16_t));
  int rc = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels_), frequency_, AudioDevice::format(),
                             static_cast<Uint8>(AudioDevice::channels()), AudioDevice::frequency());
  if (rc < 0) {
    log::error("[AudioClip] Can't convert '" + name_ + "' for the sound device: " + SDL_GetError());
    return nullptr;
  }
  // Room for the conversion in place. A mono clip of 1000 frames at 22050 Hz takes 2000 bytes and
  // grows to about 8000 as 44100 Hz stereo.
  copy->buffer.resize(static_cast<size_t>(bytes) * (cvt.len_mult > 0 ? cvt.len_mult : 1) + 16);
  std::memcpy(copy->buffer.data(), samples_.data(), bytes);
  Uint32 outBytes = bytes;
  if (rc > 0) {
    cvt.buf = copy->buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      log::error("[AudioClip] Can't convert '" + name_ + "' for the sound device: " + SDL_GetError());
      return nullptr;
    }
    outBytes = static_cast<Uint32>(cvt.len_cvt);
  }
  // Marks the samples as not owned by the mixer; the vector frees them.
  copy->chunk.allocated = 0;
  copy->chunk.abuf = copy->buffer.data();
  copy->chunk.alen = outBytes;
  copy->chunk.volume = MIX_MAX_VOLUME;
  device_ = std::move(copy);
  return &device_->chunk;
}

}  // namespace engine::audio

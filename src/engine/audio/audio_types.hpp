#pragma once
// Registers the audio components and hooks source clocks into the frame (Animate phase, order 350).
#include <memory>
#include <string>

namespace engine {
class FieldReader;
}

namespace engine::audio {

class AudioClip;

inline constexpr int kAudioFrameOrder = 350;

// Idempotent.
void registerAudioTypes();

// Reads a clip field given as a resources path ("Sound/Music/Theme"); a missing clip is a load error.
void readClip(const FieldReader& reader, std::string_view key, std::shared_ptr<AudioClip>& out);

namespace detail {
// Adds the per-frame clock update to the current engine once.
void attachToEngine();
}

}  // namespace engine::audio

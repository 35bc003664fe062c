#pragma once
// Records a run: the header (version, seed, step, start scene, the app folder's saved files as the run
// found them), then at step 1 of each frame the input events that reached the engine, screen and focus
// changes, and once a second the fighters' pose hash. Written out when the active scene changes, every
// ten seconds of frames and at the end, so a killed run keeps all but its last frames.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "main/replay/replay_file.hpp"

namespace engine {
class Engine;
}

namespace bulwark::replay {

class Recorder {
 public:
  static constexpr int64_t kFlushFrames = 600;

  // Reads the saved files under `appFolder` (call before the engine opens them) and writes the header.
  // Throws ReplayError naming the file when it can't be written.
  Recorder(const std::filesystem::path& file, Header header, const std::filesystem::path& appFolder);
  ~Recorder();  // detaches; a run that never finished stays a cut recording
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void attach(engine::Engine& engine);
  // Writes the report and the end line, and closes the file.
  void finish(const std::string& report);
  const std::filesystem::path& file() const { return path_; }

  // The app folder's files a replay starts from: plain names at most one folder deep, not the replays.
  static std::vector<SavedFile> savedFiles(const std::filesystem::path& appFolder);

 private:
  void detach();
  void flush(int64_t throughFrame);
  void watchScreen(int64_t frame);

  std::filesystem::path path_;
  std::FILE* out_ = nullptr;
  std::string pending_;
  engine::Engine* engine_ = nullptr;
  int loopIds_[3] = {0, 0, 0};
  int width_ = 0, height_ = 0;
  bool focused_ = true;
  int64_t perHash_ = 60;
  std::string scene_;  // the active scene at the last frame's end
};

// The window's own recording: <app folder>/replays/<time>.replay; the ten newest are kept.
std::filesystem::path windowReplayFile(const std::filesystem::path& appFolder);
void pruneWindowReplays(const std::filesystem::path& folder, size_t keep = 10);

}  // namespace bulwark::replay

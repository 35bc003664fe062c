/*
 * Writes a run to a replay file through a text buffer. The callbacks set up by attach() add lines
 * to pending_, and flush() moves that buffer to the file. The usual path is the constructor,
 * attach(), then finish(), which detaches, adds the closing lines and closes the file. A null out_
 * means closed and turns later calls of flush() and finish() into no-ops. The functions at the end
 * name and prune the recordings of window runs.
 */
#include "main/replay/recorder.hpp"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "main/replay/pose_hash.hpp"

namespace bulwark::replay {

namespace fs = std::filesystem;

// Collects the names first, then sorts and reads them, so the order doesn't depend on how the file
// system lists a folder. A missing folder gives an empty list.
std::vector<SavedFile> Recorder::savedFiles(const fs::path& appFolder) {
  std::vector<SavedFile> out;
  std::error_code ec;
  if (!fs::is_directory(appFolder, ec)) return out;
  std::vector<std::string> names;
  auto scan = [&](const fs::path& dir, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      std::string name = prefix + entry.path().filename().string();
      // symlink_status doesn't follow links, so a link is neither a file nor a folder here and is
      // skipped.
      auto status = entry.symlink_status(ec);
      if (fs::is_regular_file(status) && safeSavedName(name)) names.push_back(name);
      else if (fs::is_directory(status) && prefix.empty() && name != "replays" && safeSavedName(name)) {
        std::error_code inner;
        for (const auto& e : fs::directory_iterator(entry.path(), inner)) {
          std::string n = name + "/" + e.path().filename().string();
          if (fs::is_regular_file(e.symlink_status(inner)) && safeSavedName(n)) names.push_back(n);
        }
      }
    }
  };
  scan(appFolder, "");
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    // Counts the files kept so far, not the names: files skipped below don't use up the limit.
    if (out.size() >= kMaxSavedFiles) {
      engine::log::warning("[Recorder] More than " + std::to_string(kMaxSavedFiles) + " saved files; the rest are left out");
      break;
    }
    fs::path p = appFolder / name;
    uintmax_t size = fs::file_size(p, ec);
    if (ec || size > kMaxSavedFileBytes) {
      engine::log::warning("[Recorder] " + p.string() + " is left out of the replay (unreadable or too large)");
      continue;
    }
    std::ifstream in(p, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that got shorter since its size was read fails the read and is left out without a
    // warning.
    if (!in) continue;
    out.push_back({name, std::move(bytes)});
  }
  return out;
}

Recorder::Recorder(const fs::path& file, Header header, const fs::path& appFolder) : path_(file) {
  // Read before the replay file is created, so a recording placed in the app folder doesn't pick
  // up its own new file.
  header.files = savedFiles(appFolder);
  width_ = header.screenWidth;
  height_ = header.screenHeight;
  perHash_ = framesPerHash(header.step);
  std::error_code ec;
  // An error here is ignored: if the folder is really missing, fopen fails and that is reported.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  out_ = std::fopen(file.c_str(), "wb");
  if (!out_) throw ReplayError("[Recorder] Can't write the replay " + file.string());
  pending_ = headerText(header);
  flush(-1);
}

Recorder::~Recorder() {
  detach();
  if (out_) {
    // Reached only when finish() didn't run: the pending lines are saved, without an end line.
    flush(-1);
    std::fclose(out_);
  }
}

void Recorder::attach(engine::Engine& eng) {
  engine_ = &eng;
  engine::Input::setRecorder([this](const std::vector<engine::InputEvent>& events) {
    const int64_t frame = engine::Time::frameCount();
    Entry entry;
    entry.frame = frame;
    for (const auto& e : events) {
      entry.event = e;
      pending_ += entryLine(entry);
    }
  });
  // Screen and focus first in the frame, as the window sets them while it pumps.
  loopIds_[0] = eng.loop().add(engine::Phase::Input, -1, [this] { watchScreen(engine::Time::frameCount()); }, "replay screen");
  // Same phase and order as the player's check, so both hash at the same point of the frame.
  loopIds_[1] = eng.loop().add(
      engine::Phase::LateUpdate, 1000000,
      [this] {
        const int64_t frame = engine::Time::frameCount();
        if (frame % perHash_ == 0) pending_ += hashLine(frame, poseHash());
      },
      "replay poses");
  loopIds_[2] = eng.loop().add(
      engine::Phase::EndOfFrame, 1000000,
      [this] {
        const int64_t frame = engine::Time::frameCount();
        engine::Scene* active = engine_->scenes().activeScene();
        std::string scene = active ? active->name() : std::string();
        // scene_ starts empty, so the first frame that ends in a named scene flushes too.
        if (scene != scene_ || frame % kFlushFrames == 0) flush(frame);
        scene_ = std::move(scene);
      },
      "replay flush");
}

void Recorder::detach() {
  if (!engine_) return;
  if (engine::Engine::exists() && &engine::Engine::current() == engine_) {
    engine::Input::setRecorder(nullptr);
    for (int id : loopIds_)
      if (id) engine_->loop().remove(id);
  }
  engine_ = nullptr;
}

// The header holds the starting size, and focus starts as true both here and in the player, so
// only changes need a line.
void Recorder::watchScreen(int64_t frame) {
  if (engine::Screen::width() != width_ || engine::Screen::height() != height_) {
    width_ = engine::Screen::width();
    height_ = engine::Screen::height();
    Entry e;
    e.kind = Entry::Screen;
    e.frame = frame;
    e.width = width_;
    e.height = height_;
    pending_ += entryLine(e);
  }
  if (engine::Screen::focused() != focused_) {
    focused_ = engine::Screen::focused();
    Entry e;
    e.kind = Entry::Focus;
    e.frame = frame;
    e.focused = focused_;
    pending_ += entryLine(e);
  }
}

void Recorder::flush(int64_t throughFrame) {
  if (!out_) return;
  // A frame without events leaves no line of its own; this one tells how far the recording got. A
  // negative frame leaves it out.
  if (throughFrame >= 0) pending_ += "through " + std::to_string(throughFrame) + "\n";
  if (pending_.empty()) return;
  if (std::fwrite(pending_.data(), 1, pending_.size(), out_) != pending_.size() || std::fflush(out_) != 0)
    engine::log::error("[Recorder] Writing " + path_.string() + " failed; the replay is cut here");
  pending_.clear();
}

void Recorder::finish(const std::string& report) {
  if (!out_) return;
  const int64_t frame = engine::Time::frameCount();
  // Detached before the last lines are added, so no callback can put anything after the end line.
  detach();
  std::string line = report;
  // The report has to fit on one line: "{\n}\n" becomes "{ }" once the spaces at the end are
  // dropped.
  std::replace(line.begin(), line.end(), '\n', ' ');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) pending_ += "report " + line + "\n";
  pending_ += "end " + std::to_string(frame) + "\n";
  flush(-1);
  std::fclose(out_);
  out_ = nullptr;
}

fs::path windowReplayFile(const fs::path& appFolder) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The process id keeps apart two runs started in the same second.
  return appFolder / "replays" / (std::string(stamp) + "-" + std::to_string(::getpid()) + ".replay");
}

void pruneWindowReplays(const fs::path& folder, size_t keep) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".replay" && fs::is_regular_file(e.symlink_status(ec))) files.push_back(e.path());
  if (files.size() <= keep) return;
  std::sort(files.begin(), files.end());  // names start with the time: oldest first
  // With 12 files and keep at 10, i + keep stays below 12 for 0 and 1, so the two oldest go.
  for (size_t i = 0; i + keep < files.size(); ++i) fs::remove(files[i], ec);
}

}  // namespace bulwark::replay

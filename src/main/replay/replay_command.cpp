/*
 * Chooses between playing a replay and starting a normal run, and wraps run() with hooks for
 * either. recordRun() fixes the seed, has a Recorder write the header, and passes its attach() and
 * finish() on as hooks. playReplay() goes the other way: it reads the file, restores the saved
 * files in a temporary folder, rebuilds the options from the header and attaches a Player, after
 * which verify() can compare hashes and report. The hooks capture locals by reference, which holds
 * because run() is called in the same function.
 */
#include "main/replay/replay_command.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/desktop.hpp"
#include "main/replay/player.hpp"
#include "main/replay/recorder.hpp"
#include "main/runner.hpp"

namespace bulwark::replay {

namespace fs = std::filesystem;

namespace {
// As the runner decides: a bot without a display plays headless.
bool windowRun(const Options& o) {
  const bool display = engine::render::displayAvailable();
  const bool driven = o.frames.has_value() || !o.screenshot.empty();
  // Without a display, --frames or --screenshot still counts as a window run unless --autoplay is
  // set. No display and none of these gives false.
  return !o.headless && !(o.autoplay && !display) && (display || driven);
}

}  // namespace

int recordRun(Options o, const std::function<void(engine::Engine&)>& alsoStarted) {
  const bool window = windowRun(o);
  // A headless run is recorded only when a file was asked for.
  if (o.record.empty() && !window) return run(o);
  // The seed is fixed up front so the replay can start the same run.
  if (!o.seed) o.seed = std::random_device{}() | (static_cast<uint64_t>(std::random_device{}()) << 32);
  fs::path appFolder = o.dataDir.empty() ? engine::Application::appFolder() : fs::path(o.dataDir);
  fs::path file = o.record.empty() ? windowReplayFile(appFolder) : fs::path(o.record);
  Header h;
  h.gameVersion = engine::Application::version();
  h.seed = *o.seed;
  // Step and screen size come from a default EngineConfig; checkStartable() compares the step with
  // the same source at playback.
  h.step = engine::EngineConfig{}.step;
  h.scene = startScene(o);
  h.screenWidth = engine::EngineConfig{}.width;
  h.screenHeight = engine::EngineConfig{}.height;
  if (o.autoplay) h.autoplay = AutoplayHeader{o.bot, o.levels, o.noise};
  std::unique_ptr<Recorder> recorder;
  try {
    recorder = std::make_unique<Recorder>(file, h, appFolder);
  } catch (const ReplayError& e) {
    // A recording asked for by name must not go missing unnoticed, so the run ends before it
    // starts.
    if (!o.record.empty()) {
      std::fprintf(stderr, "error: %s\n", e.what());
      return 1;
    }
    // The window's own recording is a convenience: the game starts without it.
    std::fprintf(stderr, "%s; this run is not recorded\n", e.what());
  }
  // Done after the Recorder has created its file, so the new one counts among those kept.
  if (recorder && o.record.empty()) pruneWindowReplays(file.parent_path());
  RunHooks hooks;
  hooks.started = [&](engine::Engine& eng) {
    // The recorder attaches first, so it is in place when alsoStarted runs.
    if (recorder) recorder->attach(eng);
    if (alsoStarted) alsoStarted(eng);
  };
  hooks.finished = [&](const std::string& json) {
    if (recorder) recorder->finish(json);
  };
  return run(o, hooks);
}

namespace {
// A fresh folder under the system's temporary one, removed with everything in it when done.
struct TempFolder {
  fs::path path;
  TempFolder() {
    // mkdtemp replaces the X's in the string itself, so the finished name is read back from
    // pattern.
    std::string pattern = (fs::temp_directory_path() / "bulwark-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw ReplayError("[Replay] Can't make a temporary data folder");
    path = pattern;
  }
  ~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void writeSavedFiles(const fs::path& folder, const std::vector<SavedFile>& files) {
  for (const auto& f : files) {
    // Checked before the name is joined to the folder. A throw leaves the earlier files behind,
    // for TempFolder to remove.
    if (!safeSavedName(f.name)) throw ReplayError("[Replay] Unsafe saved file name " + f.name);
    fs::path p = folder / f.name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    if (!out) throw ReplayError("[Replay] Can't write " + p.string());
  }
}

// What this build can start: its own fixed step and a scene it ships.
void checkStartable(const Replay& r, const Options& o, const std::string& name) {
  const double step = engine::EngineConfig{}.step;
  // Compared exactly: entries are tied to frame numbers, so another step would shift them in time.
  // The message prints 17 digits, enough to tell two different doubles apart.
  if (r.header.step != step) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "was recorded at a step of %.17g s; this build steps at %.17g s", r.header.step, step);
    throw ReplayError("[Replay] " + name + " " + buf);
  }
  fs::path assets = o.assetsDir.empty() ? engine::Engine::defaultAssetsFolder() : fs::path(o.assetsDir);
  std::error_code ec;
  if (!fs::is_regular_file(assets / "scenes" / (r.header.scene + ".json"), ec))
    throw ReplayError("[Replay] " + name + " starts in scene '" + r.header.scene + "', which this build doesn't have");
}

int verify(const Replay& r, const Player& player, const std::string& report, int64_t frames, const std::string& name) {
  int failures = 0;
  // Comes first, since a run stopped early would otherwise be reported as a difference.
  if (player.endedByEscape()) {
    std::fprintf(stderr, "[Replay] %s: ended by Escape at frame %lld; nothing verified\n", name.c_str(),
                 static_cast<long long>(frames));
    return kVerifyFailed;
  }
  std::optional<int64_t> parting = player.firstPartingFrame();
  // Hashes the recording holds past where the playback ended part there too.
  if (!parting)
    for (const auto& [frame, hash] : r.poseHashes)
      if (frame > frames) {
        // If the playback ended at frame 120, a recorded hash at 180 counts as the parting, though
        // the player never got to compare it.
        parting = frame;
        break;
      }
  if (parting) {
    std::fprintf(stderr, "[Replay] %s: the poses part at frame %lld (%.2f s)\n", name.c_str(),
                 static_cast<long long>(*parting), static_cast<double>(*parting) * r.header.step);
    ++failures;
  }
  // A missing report is noted but isn't a failure: a cut recording can still pass on its pose
  // hashes.
  if (!r.report) {
    std::fprintf(stderr, "[Replay] %s was cut at frame %lld: it holds no report to compare\n", name.c_str(),
                 static_cast<long long>(r.lastFrame));
  } else if (*r.report != report) {
    std::fprintf(stderr, "[Replay] %s: the report differs\n  recorded: %s\n  played:   %s\n", name.c_str(),
                 r.report->c_str(), report.c_str());
    ++failures;
  }
  // Tested after both comparisons, so one run can report differing poses and a differing report.
  if (failures) return kVerifyFailed;
  std::fprintf(stderr, "[Replay] %s verified: %zu pose hashes%s match through frame %lld\n", name.c_str(),
               player.hashesCompared(), r.report ? " and the report" : "", static_cast<long long>(r.lastFrame));
  return 0;
}

}  // namespace

int playReplay(const Options& o) {
  const std::string name = o.replay;
  Replay r;
  try {
    r = readReplay(o.replay);
    checkStartable(r, o, name);
  } catch (const ReplayError& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  TempFolder data;  // never the player's own saves
  try {
    writeSavedFiles(data.path, r.header.files);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: [Replay] %s: its saved files can't be restored: %s\n", name.c_str(), e.what());
    return 1;
  }
  // Built from scratch: seed, scene and bot settings come from the header, while assets, report,
  // headless and debug drawing follow the command line.
  Options p;
  p.headless = o.headless || !engine::render::displayAvailable();
  p.dataDir = data.path.string();
  p.assetsDir = o.assetsDir;
  p.scene = r.header.scene;
  p.seed = r.header.seed;
  if (r.header.autoplay) {
    p.autoplay = true;
    p.bot = r.header.autoplay->skill;
    p.levels = r.header.autoplay->levels;
    p.noise = r.header.autoplay->noise;
  } else if (p.headless) {
    // frames is an int, so the length of a very long recording is capped instead of overflowing.
    p.frames = static_cast<int>(std::min<int64_t>(r.lastFrame, INT32_MAX));
  }
  p.report = o.report;
  p.debugDraw = o.debugDraw;
  Player player(r, !p.headless);
  std::string report;
  int64_t frames = 0;
  RunHooks hooks;
  hooks.started = [&](engine::Engine& eng) { player.attach(eng); };
  hooks.finished = [&](const std::string& json) {
    // Copied out while the hook runs, for verify() to use after run() has returned.
    report = json;
    frames = engine::Time::frameCount();
  };
  hooks.badge = "REPLAY";
  hooks.exactFrames = r.lastFrame;
  int code = run(p, hooks);
  // A failed run keeps its own exit code and isn't verified.
  if (code != 0 || !o.verify) return code;
  return verify(r, player, report, frames, name);
}

int runWithReplays(const Options& o) {
  // A replay takes precedence; recordRun() also covers plain runs that aren't recorded.
  if (!o.replay.empty()) return playReplay(o);
  return recordRun(o);
}

}  // namespace bulwark::replay

// Replays: a scripted run recorded and played back, cut recordings, refused files, and playback's
// data folder. Runs the game in process (recording, playback) and the real executable (refusals).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/core/app.hpp"
#include "main/replay/player.hpp"
#include "main/replay/recorder.hpp"
#include "main/replay/replay_command.hpp"
#include "main/replay/replay_file.hpp"

namespace fs = std::filesystem;
using namespace bulwark;
using namespace bulwark::replay;

namespace {
// Records a scripted run, plays it back and checks that reports and pose hashes match, then does
// the same with recordings that were cut, edited or broken. script() supplies the input, and
// ReplayTest gives each test an empty folder, with recorded() to write a replay and verify() to
// play it in this process. runExe() starts the real executable where the exit code, the
// environment or the files it leaves matter. The last test drives a Player by hand, without a
// replay file.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // Binary mode keeps the bytes as given, and the temporary stream closes the file before the
  // function returns.
  std::ofstream(p, std::ios::binary) << text;
}

struct RunResult {
  int code;
  std::string out;
};
// No data folder is set here, so a caller that cares where files go must pass --data-dir or an
// environment. Code -1 means the shell could not be started.
RunResult runExe(const std::string& args, const std::string& env = "") {
  std::string cmd = env + std::string(BULWARK_EXE) + " --assets " BULWARK_TEST_ASSETS " " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A player's few seconds of a fight level (loaded directly, not through the splash): Start tapped, then holds on the touchpad, a key, a focus loss in
// the middle of a hold.
void script(engine::Engine& eng) {
  // Input is fed from inside the loop and depends only on the frame number, so each recording gets
  // the same events at the same frames. In 700 frames the pad is pressed at 30, 120 and so on up
  // to 660, eight times, and normally released 25 frames later.
  eng.loop().add(engine::Phase::Input, -50, [] {
    const int64_t f = engine::Time::frameCount();
    const engine::Vec2 pad{270.f, 700.f};
    const engine::Vec2 start{270.f, 795.f};  // the HUD's Start button, bottom centre
    if (f == 5) engine::Input::feedPointerDown(0, start);
    if (f == 7) engine::Input::feedPointerUp(0, start);
    if (f % 90 == 30) engine::Input::feedPointerDown(0, pad);
    // 3.5 and 1.25 are exact in binary, so the position 273.5, 698.75 can later be compared
    // without a tolerance.
    if (f % 90 == 40) engine::Input::feedPointerMove(0, pad + engine::Vec2(3.5f, -1.25f));
    // 235 is 2 * 90 + 55, the release of the press made at 210. It is left out because the focus
    // loss below ends that hold instead.
    if (f % 90 == 55 && f != 235) engine::Input::feedPointerUp(0, pad);
    if (f == 100) engine::Input::feedKeyDown(engine::Key::A);
    if (f == 104) engine::Input::feedKeyUp(engine::Key::A);
    if (f == 235) {  // the window loses focus while held
      engine::Input::feedReleaseAllPointers();
      engine::Screen::setFocused(false);
    }
    if (f == 250) engine::Screen::setFocused(true);
  });
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bulwark_replay_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The common base for recording and playback: both start from the same scene, seed and assets,
  // and the callers add the rest.
  Options options() const {
    Options o;
    o.headless = true;
    o.assetsDir = BULWARK_TEST_ASSETS;
    o.dataDir = (dir_ / "data").string();
    o.scene = "FightTest";
    o.seed = 7;
    return o;
  }
  // Records the scripted run once per test.
  fs::path recorded(int frames = 700) {
    Options o = options();
    o.frames = frames;
    o.record = (dir_ / "run.replay").string();
    EXPECT_EQ(recordRun(o, script), 0);
    return o.record;
  }
  // Plays the file in this process and returns the exit code. The data folder from options() is
  // cleared so that playback doesn't use the one the recording wrote to. Standard error is
  // captured around the call and handed out through `err`, which may be null.
  int verify(const fs::path& file, std::string* err = nullptr) {
    Options o = options();
    o.dataDir.clear();
    o.replay = file.string();
    o.verify = true;
    ::testing::internal::CaptureStderr();
    int code = playReplay(o);
    std::string e = ::testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return code;
  }
  fs::path dir_;
};
}  // namespace

TEST_F(ReplayTest, AScriptedRunPlaysBackWithTheSameReportAndPoses) {
  fs::path file = recorded();
  Replay r = readReplay(file);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.lastFrame, 700);
  EXPECT_EQ(r.header.seed, 7u);
  EXPECT_EQ(r.header.scene, "FightTest");
  ASSERT_TRUE(r.report.has_value());
  EXPECT_NE(r.report->find("\"frames\": 700"), std::string::npos);
  // One hash for each 60 full frames: 700 / 60 gives 11, the last one at frame 660.
  EXPECT_EQ(r.poseHashes.size(), 11u) << "one a second";
  int downs = 0, releases = 0, keys = 0, focus = 0;
  for (const auto& e : r.entries) {
    if (e.kind == Entry::Focus) ++focus;
    else if (e.kind == Entry::Input && e.event.kind == engine::InputEvent::PointerDown) ++downs;
    else if (e.kind == Entry::Input && e.event.kind == engine::InputEvent::ReleaseAll) ++releases;
    else if (e.kind == Entry::Input && e.event.kind == engine::InputEvent::KeyDown) ++keys;
  }
  // Eight presses on the pad and one on the Start button.
  EXPECT_EQ(downs, 9);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(keys, 1);
  // Lost at frame 235 and regained at 250.
  EXPECT_EQ(focus, 2);
  auto moved = std::find_if(r.entries.begin(), r.entries.end(),
                            [](const Entry& e) { return e.event.kind == engine::InputEvent::PointerMove; });
  ASSERT_NE(moved, r.entries.end());
  EXPECT_EQ(moved->frame, 40);
  EXPECT_EQ(moved->event.position, engine::Vec2(273.5f, 698.75f)) << "positions round-trip exactly";

  std::string err;
  EXPECT_EQ(verify(file, &err), 0) << err;
  EXPECT_NE(err.find("11 pose hashes and the report match through frame 700"), std::string::npos) << err;

  // The same replay with one press eight frames early plays differently: the check names where.
  std::string text = readText(file);
  // Moves the press at frame 120 to 112. That is still after the key release at 104, so the
  // entries stay in frame order and the file remains readable; only the play differs.
  text = std::regex_replace(text, std::regex("\n120 d 0 "), "\n112 d 0 ");
  writeText(dir_ / "late.replay", text);
  EXPECT_EQ(verify(dir_ / "late.replay", &err), kVerifyFailed);
  EXPECT_NE(err.find("the poses part at frame"), std::string::npos) << err;
}

TEST_F(ReplayTest, AKilledRunPlaysToItsLastCompleteFrame) {
  fs::path file = recorded();
  std::string text = readText(file);
  size_t through = text.find("through 600\n");
  ASSERT_NE(through, std::string::npos);
  size_t cut = through + std::string("through 600\n").size();
  // Keeps the file through the marker for frame 600 plus five characters of what follows, as if
  // the process had died while writing. The reader has to drop that fragment and end at the
  // marker.
  writeText(dir_ / "cut.replay", text.substr(0, cut + 5));  // the next line half written
  Replay r = readReplay(dir_ / "cut.replay");
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.lastFrame, 600);
  EXPECT_FALSE(r.report.has_value());
  std::string err;
  // The cut file has no report, so only the ten hashes up to frame 600 are left to compare.
  EXPECT_EQ(verify(dir_ / "cut.replay", &err), 0) << err;
  EXPECT_NE(err.find("10 pose hashes match through frame 600"), std::string::npos) << err;
  EXPECT_NE(err.find("cut at frame 600"), std::string::npos) << err;
}

TEST_F(ReplayTest, BrokenOrForeignFilesAreRefusedNamingTheFile) {
  const std::string good = readText(recorded(120));
  // Only the first match is replaced, so each case differs from a good recording in a single
  // place.
  auto edit = [&](const std::string& from, const std::string& to) {
    return std::regex_replace(good, std::regex(from), to, std::regex_constants::format_first_only);
  };
  // In the "damaged" row the first match is the pad press at frame 30; the Start press before it
  // has another position. "clash" needs `a` to be a file and a folder at once. "header" cuts the
  // text off just before the line that ends the header.
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"damaged", edit("\n(\\d+) d 0 270 700", "\n$1 d 0 27x0 700"), "damaged entry"},
      {"format", edit("^bulwark-replay 1", "bulwark-replay 2"), "has format version 2; this build reads version 1"},
      {"version", edit("\nversion [^\n]+", "\nversion 9.9.9"), "was recorded by version 9.9.9"},
      {"scene", edit("\nscene FightTest", "\nscene Level_99"), "starts in scene 'Level_99', which this build doesn't have"},
      {"path", edit("\nbegin", "\nfile ../../outside 3 YWJj\nbegin"), "is not a plain relative name"},
      {"absolute", edit("\nbegin", "\nfile /tmp/outside 3 YWJj\nbegin"), "is not a plain relative name"},
      {"header", good.substr(0, good.find("\nbegin")), "the header ends before \"begin\""},
      {"garbage", "\x89PNG\r\n\x1a\n", "is not a replay"},
      {"endless", edit("\nend \\d+", "\nend 99999999999"), "claims 99999999999 frames, more than a day"},
      {"clash", edit("\nbegin", "\nfile a 1 QQ==\nfile a/b 1 QQ==\nbegin"), "its saved files can't be restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir_ / (std::string(c.name) + ".replay");
    writeText(file, c.text);
    RunResult r = runExe("--headless --replay " + file.string());
    // Code 1 is an ordinary refusal; a crash would come back from runExe() as 128 or more.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(file.string()), std::string::npos) << "names the file: " << r.out;
  }
  fs::path huge = dir_ / "huge.replay";
  writeText(huge, good);
  // One byte over the limit, and the file begins with a good recording, so the size is the only
  // reason to refuse it.
  fs::resize_file(huge, kMaxFileBytes + 1);  // sparse: nothing is really written
  RunResult r = runExe("--headless --replay " + huge.string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find(huge.string() + " is too large"), std::string::npos) << r.out;
  // Neither row with a path leading out of the data folder may have left a file here.
  EXPECT_FALSE(fs::exists(dir_ / "outside"));

  // A plain file stands where the recorder needs a folder, so the replay can't be created beneath
  // it.
  writeText(dir_ / "plain", "a file, not a folder");
  r = runExe("--headless --scene Level_01 --frames 1 --record " + (dir_ / "plain" / "x.replay").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("[Recorder] Can't write the replay " + (dir_ / "plain" / "x.replay").string()), std::string::npos)
      << r.out;
}

TEST_F(ReplayTest, PlaybackStartsFromTheSavedFilesInATemporaryFolderAndLeavesThePlayersAlone) {
  // The run starts from saved files; the recording carries them (binary bytes, one folder deep).
  const std::string binary("\0\x01\xff\x80 save", 9);
  // The content starts with a zero byte and holds bytes outside ASCII, so a save treated as text
  // would come back changed or empty.
  writeText(dir_ / "data" / "files" / "commonPlayerData", binary);
  writeText(dir_ / "data" / "playerSettings", "{}");
  // The old replay and the link below are there to be left out of the recording.
  writeText(dir_ / "data" / "replays" / "old.replay", "not a save");
  fs::create_directory_symlink("/etc", dir_ / "data" / "link");
  fs::path file = recorded(90);
  Replay r = readReplay(file);
  ASSERT_EQ(r.header.files.size(), 2u) << "no replays, no links";
  // The order is checked as well: the file in the subfolder comes before the one at the top.
  EXPECT_EQ(r.header.files[0], (SavedFile{"files/commonPlayerData", binary}));
  EXPECT_EQ(r.header.files[1].name, "playerSettings");

  // Played from the real executable with a home, an XDG folder, a data folder and a temporary folder
  // of its own: only the temporary one is used, and it is left empty.
  fs::path home = dir_ / "home", xdg = dir_ / "xdg", data = dir_ / "theirs", tmp = dir_ / "tmp";
  // Only the temporary folder is created. The other three must not exist beforehand, so that
  // finding one afterwards shows that playback wrote there.
  fs::create_directories(tmp);
  std::string env = "env HOME=" + home.string() + " XDG_DATA_HOME=" + xdg.string() + " TMPDIR=" + tmp.string() + " ";
  RunResult run = runExe("--headless --data-dir " + data.string() + " --replay " + file.string() + " --verify", env);
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(fs::exists(xdg));
  EXPECT_FALSE(fs::exists(data));
  EXPECT_TRUE(fs::is_empty(tmp)) << "the temporary data folder goes with the run";
}

TEST_F(ReplayTest, AWindowRunRecordsIntoTheAppFolderAndReplaysHeadless) {
  // Neither --headless nor --record is given: the run has to save its replay into the data
  // folder's "replays" by itself.
  RunResult run = runExe("--scene Level_01 --frames 60 --seed 3 --data-dir " + (dir_ / "data").string(),
                         "env -u DISPLAY -u WAYLAND_DISPLAY ");
  ASSERT_EQ(run.code, 0) << run.out;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir_ / "data" / "replays")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  RunResult play = runExe("--headless --replay " + files[0].string() + " --verify");
  EXPECT_EQ(play.code, 0) << play.out;
  // 60 frames are exactly one second, hence a single hash.
  EXPECT_NE(play.out.find("1 pose hashes and the report match through frame 60"), std::string::npos) << play.out;

  // Only the ten newest are kept.
  for (int i = 0; i < 12; ++i) writeText(dir_ / "data" / "replays" / ("2026010" + std::to_string(i % 10) + "-" + std::to_string(i) + ".replay"), "");
  // Twelve files were added to the one recorded above, so three of thirteen must go. The two whose
  // names begin with 20260100- come from i = 0 and i = 10, and both have to be among them.
  pruneWindowReplays(dir_ / "data" / "replays");
  size_t kept = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "data" / "replays")) {
    ++kept;
    EXPECT_NE(e.path().filename().string().rfind("20260100-", 0), 0u) << "the oldest went: " << e.path();
  }
  EXPECT_EQ(kept, 10u);
}

// The recording is built by hand: a press and a screen size, both at frame 2 of 10. The test steps
// through the frames and feeds live input and a live resize in between, which must not show.
TEST(ReplayPlayer, StandsInForEveryLiveFeedAndAWindowsEscapeEndsIt) {
  Replay r;
  r.header.step = 1.0 / 60.0;
  r.lastFrame = 10;
  Entry down;
  down.frame = 2;
  down.event = {engine::InputEvent::PointerDown, 0, {10.f, 20.f}};
  Entry screen;
  screen.kind = Entry::Screen;
  screen.frame = 2;
  screen.width = 100;
  screen.height = 200;
  r.entries = {down, screen};
  engine::EngineConfig cfg;
  cfg.assets = BULWARK_TEST_ASSETS;
  engine::Engine eng(cfg);
  Player player(r, true);
  player.attach(eng);
  engine::Input::feedPointerDown(3, {1.f, 1.f});  // the mouse, the keys, the bot: dropped
  // Frame 1 has no entries, so the pointer list must be empty; a press in it could only be the
  // live one fed above.
  eng.runFrame();
  EXPECT_TRUE(engine::Input::pointers().empty());
  // Frame 2 applies both entries: the press at 10, 20 and the size 100 by 200.
  eng.runFrame();
  EXPECT_TRUE(engine::Input::pointerDown(0));
  EXPECT_EQ(engine::Input::pointerPosition(0), engine::Vec2(10.f, 20.f));
  EXPECT_EQ(engine::Screen::width(), 100);
  engine::Screen::setSize(540, 960);  // the real window resizes: the recording's size holds
  // The live size set just before must be gone after this frame, although the recording has no
  // screen entry for it.
  eng.runFrame();
  EXPECT_EQ(engine::Screen::height(), 200);
  // Checked before the key, so that the request seen afterwards can only come from Escape.
  EXPECT_FALSE(engine::Application::quitRequested());
  // Escape acts as soon as it is fed: the quit request is expected before another frame runs.
  engine::Input::feedKeyDown(engine::Key::Escape);
  EXPECT_TRUE(engine::Application::quitRequested());
  EXPECT_TRUE(player.endedByEscape());
  eng.runFrame();
  EXPECT_FALSE(engine::Input::keyDown(engine::Key::Escape)) << "the key itself is not played";
}

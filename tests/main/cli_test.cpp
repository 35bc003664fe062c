// Runs the real executable the way scripts and CI do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Runs the game executable through the shell and checks what a script would see: the exit code and
// the printed text. run() gives each call an empty data folder and merges both output streams, so
// the tests can search messages and reports in one string. The tests cover ordinary runs, refused
// arguments, a start without a display, finding the default assets, and scene files that can't be
// loaded. Those last ones write their own asset folder and remove it at the end.
struct RunResult {
  int code;
  std::string out;
};
// `env` is put in front of the command as it stands, so it can be an `env -u ...` call or a whole
// `cd / && `. Code -1 means the shell could not be started; a death by signal gives 128 plus its
// number, so signal 6 reads as 134.
RunResult run(const std::string& args, const std::string& env = "") {
  auto data = std::filesystem::temp_directory_path() / ("bulwark_cli_" + std::to_string(::getpid()));
  std::string cmd = env + std::string(BULWARK_EXE) + " --data-dir " + data.string() + " " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The folder name is the same for each call in this process, so removing it is what lets the
  // next run start without saved data.
  std::filesystem::remove_all(data);
  return r;
}
}  // namespace

TEST(Cli, HeadlessSceneRunsTheAskedFrames) {
  RunResult r = run("--headless --scene Sandbox --frames 30 --seed 3 --report json");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("\"frames\": 30"), std::string::npos) << r.out;
  // The closing brace is part of the search: the empty list must be the last thing in the report.
  EXPECT_NE(r.out.find("\"levels\": []}"), std::string::npos) << "no bot, no results: " << r.out;
}

// A level asked for by name starts its game context and plays: with nobody touching, the knight
// fights the first enemy and loses, and nothing is reported as an error.
TEST(Cli, LevelSceneStartsItsContextAndPlaysWithoutErrors) {
  RunResult r = run("--headless --scene Level_01 --frames 900 --seed 5");
  EXPECT_EQ(r.code, 0) << r.out;
  // The search covers both streams and the whole text, so a log line that merely contains the
  // lower-case word "error" fails the test too.
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level_01"), std::string::npos) << r.out;
}

// The menu and a level are reached through the splash (which asks for them instead of the saved
// level), even with no frames to run after; other scenes load directly.
TEST(Cli, MenuAndLevelsStartAtTheSplash) {
  for (const char* scene : {"MainMenu", "Level_02", "SplashScene", "Sandbox"}) {
    SCOPED_TRACE(scene);
    RunResult r = run(std::string("--headless --frames 0 --report json --scene ") + scene);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("\"scene\": \"") + scene + "\""), std::string::npos) << r.out;
    const bool throughSplash = std::string(scene) != "Sandbox";
    // The SDK's start message serves as the sign that the splash ran: it must be there for three
    // of the scenes and absent for Sandbox.
    EXPECT_EQ(r.out.find("[SocialSdk] Initialised") != std::string::npos, throughSplash) << r.out;
  }
}

// Each row gives the arguments, a code and a piece of the message. Codes below 100 are compared
// exactly; for the rest the test asks only for a non-zero code below 128 and the message.
TEST(Cli, ErrorsAreOrdinaryExitCodesWithAMessage) {
  struct Case {
    const char* args;
    int code;
    const char* fragment;
  } cases[] = {
      {"--headless --scene NoSuchScene --frames 1", 1, "NoSuchScene.json"},
      {"--headless --screenshot out.png --frames 1", 2, "--screenshot"},
      {"--headless --frames -3", 105, "--frames: must not be negative"},
      {"--headless --seed -3", 105, "--seed: must not be negative"},
      {"--bogus", 109, "bogus"},
      {"--headless --autoplay --noise nan", 105, "--noise: must be a number of seconds"},
      {"--headless --autoplay --noise 1e9", 105, "--noise: must be a number of seconds"},
      {"--headless --noise 0.1", 107, "--noise requires --autoplay"},
      {"--headless --autoplay --bot lucky", 105, "--bot"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    RunResult r = run(c.args);
    EXPECT_NE(r.code, 0);
    // 128 and above is what run() returns for a process ended by a signal, so this tells a crash
    // from a refusal.
    EXPECT_LT(r.code, 128) << "never a signal";
    if (c.code < 100) {
      EXPECT_EQ(r.code, c.code);
    }
    EXPECT_NE(r.out.find(c.fragment), std::string::npos) << r.out;
  }
}

TEST(Cli, PlainStartWithoutADisplayLetsTheBotPlayTheFirstLevelAndEnds) {
  // Neither --headless nor --autoplay is given: with both display variables removed, the game has
  // to choose them by itself. The asset path is joined to the option as adjacent string literals,
  // so the macro must be a literal.
  RunResult r = run("--assets " BULWARK_TEST_ASSETS, "env -u DISPLAY -u WAYLAND_DISPLAY ");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Level_01 won"), std::string::npos) << r.out;
}

TEST(Cli, ABrokenSceneFileExitsWithTheLoadErrorNamingFileObjectAndField) {
  auto assets = std::filesystem::temp_directory_path() / ("bulwark_cli_assets_" + std::to_string(::getpid()));
  std::filesystem::create_directories(assets / "scenes");
  struct Case {
    const char* scene;
    const char* json;
    const char* fragment;
  } cases[] = {
      {"BadJson", R"({"objects": [)", "BadJson.json: broken JSON"},
      {"BadField", R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "depth": "front"}]}]})",
       "BadField.json: object 'Cam' component 'Camera' field 'depth'"},
      {"BadType", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})", "unknown component type"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the game reads it.
    std::ofstream(assets / "scenes" / (std::string(c.scene) + ".json")) << c.json;
    RunResult r = run("--headless --frames 2 --assets " + assets.string() + " --scene " + c.scene);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.fragment), std::string::npos) << r.out;
  }
  std::filesystem::remove_all(assets);
}

TEST(Cli, TheDefaultAssetsAreFoundFromAnyWorkingDirectory) {
  // The command changes to the root folder first and passes no --assets, so a path relative to the
  // working directory would not lead to the assets.
  RunResult r = run("--headless --scene Sandbox --frames 3", "cd / && ");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("3 frames"), std::string::npos) << r.out;
}

TEST(Cli, VersionPrintsTheNameAndVersionAndEnds) {
  RunResult r = run("--version");
  EXPECT_EQ(r.code, 0) << r.out;
  // Compared as a whole, so a single extra line on either stream fails the test.
  EXPECT_EQ(r.out, "Bulwark 0.1.0\n");
}

// Hostile scene files: each ends with exit code 1 (never a signal), names the file, and the message
// stays short however large the file's contents are.
TEST(Cli, HostileSceneFilesFailWithTheFileNamedAndABoundedMessage) {
  auto assets = std::filesystem::temp_directory_path() / ("bulwark_cli_hostile_" + std::to_string(::getpid()));
  std::filesystem::create_directories(assets / "scenes");
  // The project context is the real one, so the scene file is what each case gets wrong.
  std::filesystem::copy_file(std::string(BULWARK_TEST_ASSETS) + "/ProjectContext.json", assets / "ProjectContext.json");
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Two million characters against the 1500 allowed for the whole output below: a message that
  // quoted the name in full could not pass.
  const std::string huge(2'000'000, 'x');
  // The deep cases have balanced brackets, 10000 nested objects and 100000 nested arrays, so they
  // must be refused for their depth and not for their syntax. 1e400 is valid JSON but beyond the
  // range of a double, which ends near 1.8e308. HugeObjectName puts the fault in another field, so
  // the long name is only the object being described.
  struct Case {
    std::string scene, json, fragment;
  } cases[] = {
      {"DeepObjects",
       R"({"objects": [)" + repeat(R"({"name": "n", "children": [)", 10000) + "{}" + repeat("]}", 10000) + "]}",
       "nests deeper than 256 levels"},
      {"DeepJson",
       R"({"objects": [{"name": "A", "transform": {"position": )" + repeat("[", 100000) + repeat("]", 100000) + "}}]}",
       "nests deeper than 256 levels"},
      {"NumberOverflow", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})", "1e400"},
      {"HugeTypeName", R"({"objects": [{"name": "A", "components": [{"type": ")" + huge + R"("}]}]})",
       "unknown component type 'xxx"},
      {"HugeObjectName", R"({"objects": [{"name": ")" + huge + R"(", "tag": 5}]})", "field 'tag'"},
      {"FailingContext",
       R"({"objects": [{"name": "[GAME CONTEXT]", "components": [{"type": "SceneContext",
           "installers": [{"type": "EcsInstaller"}]}]}]})",
       "object '[GAME CONTEXT]' component 'SceneContext': the context did not start"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    std::ofstream(assets / "scenes" / (c.scene + ".json")) << c.json;
    RunResult r = run("--headless --frames 2 --assets " + assets.string() + " --scene " + c.scene);
    // Failure texts are cut to 2000 characters, so a failing case doesn't pour megabytes into the
    // test log.
    EXPECT_EQ(r.code, 1) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(c.scene + ".json"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find(c.fragment), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_LT(r.out.size(), 1500u) << r.out.substr(0, 2000);
  }
  std::filesystem::remove_all(assets);
}

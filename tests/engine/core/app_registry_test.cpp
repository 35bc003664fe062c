// Application services, registry corners and scene handles.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;

class AppRegistry : public testing_support::CoreTest {};

TEST_F(AppRegistry, DataPathVersionAndQuit) {
  auto data = Application::persistentDataPath();
  EXPECT_EQ(data, root_ / "app" / "files");
  EXPECT_TRUE(std::filesystem::is_directory(data)) << "made on first use";
  Application::setVersion("1.2.3");
  EXPECT_EQ(Application::version(), "1.2.3");
  int frames = 0;
  // The callback holds a reference to the local counter, so no frame may run after this test
  // returns.
  engine_->loop().add(Phase::Update, 0, [&] {
    if (++frames == 3) Application::quit();
  });
  engine_->runFrames(10);
  EXPECT_EQ(frames, 3) << "the loop stops after the frame that asked";
  // Clears the quit request so that it can't stop the loop of a later test in the same process.
  Application::clearQuit();
}

TEST_F(AppRegistry, OpenUrlPassesTheUrlAsOneArgumentWithoutAShell) {
  // A stand-in opener on PATH records the arguments it was given.
  auto bin = root_ / "bin";
  std::filesystem::create_directories(bin);
  auto out = root_ / "argv.txt";
  {
    std::ofstream script(bin / "xdg-open");
    // Writes the argument count, then each argument on its own line. The text goes to a temporary
    // name and is moved into place, so the wait below can't see a half-written file.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out.string() << ".tmp\"\nmv \"" << out.string()
           << ".tmp\" \"" << out.string() << "\"\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  const char* noOpen = std::getenv("BULWARK_NO_OPEN_URL");
  // Copied before the variable is unset, as the pointer from getenv may not stay valid.
  std::string savedNoOpen = noOpen ? noOpen : "";
  unsetenv("BULWARK_NO_OPEN_URL");
  // The semicolon, spaces, ampersand, $( ) and quote all mean something to a shell. Passed as one
  // plain argument, they must arrive unchanged, and no "pwned" file may appear.
  const std::string url = "https://example.test/a?b=1;touch " + (root_ / "pwned").string() + "&c=$(id)'";
  bool opened = Application::openUrl(url);
  // Restored before the ASSERT, which would otherwise return with the changed PATH still in place.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(opened);
  // The opener runs as a separate process, so its output is polled for, up to 200 * 10 ms = 2 s.
  for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(root_ / "pwned"));

  setenv("PATH", root_.string().c_str(), 1);  // no opener at all
  LogCapture logs;
  EXPECT_FALSE(Application::openUrl("https://example.test"));
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "[Application] Can't open URL"));
  if (noOpen) setenv("BULWARK_NO_OPEN_URL", savedNoOpen.c_str(), 1);
}

namespace {
struct Late : Component {
  int hits = 0;
  void hit() { ++hits; }
};
}  // namespace

TEST_F(AppRegistry, OperationsDeclaredBeforeTheTypeIsAddedAreKept) {
  auto& reg = ComponentRegistry::instance();
  // Registered ahead of the type on purpose: add() must not discard operations already stored for
  // it.
  reg.op<Late>("Hit", &Late::hit);
  reg.add<Late>("Late");
  Object* o = Object::create("O");
  auto& late = o->addComponent<Late>();
  EXPECT_EQ(reg.sendMessage(*o, "Hit"), 1);
  EXPECT_TRUE(reg.invoke(late, "Hit"));
  // One hit came from sendMessage and one from invoke.
  EXPECT_EQ(late.hits, 2);
  EXPECT_EQ(reg.nameOf(late), "Late");
}

TEST_F(AppRegistry, UnloadingOneOfTwoScenesOfTheSameNameUnloadsThatOne) {
  write("scenes/Room.json", R"({"objects": [{"name": "Thing"}]})");
  auto& sm = engine_->scenes();
  Scene& first = sm.loadScene("Room", LoadSceneMode::Additive);
  Scene& second = sm.loadScene("Room", LoadSceneMode::Additive);
  int firstHandle = first.handle();
  // Both scenes share a name, so only the scene reference can tell which one to unload; the saved
  // handle identifies the survivor.
  auto op = sm.unloadSceneAsync(second);
  engine_->runFrames(2);
  ASSERT_TRUE(op->isDone());
  ASSERT_EQ(sm.loadedScenes().size(), 1u);
  EXPECT_EQ(sm.loadedScenes().front()->handle(), firstHandle);
}

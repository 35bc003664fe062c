// Hostile scene, template and asset files, and what a single load shows to the new scene.
#include "engine/core/assets.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/object_store.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;
using testing_support::journal;

class LoadFaults : public testing_support::CoreTest {};

// Every JSON failure of every asset kind names the file, on the synchronous and asynchronous paths.
TEST_F(LoadFaults, JsonFailuresOfEveryAssetKindNameTheFile) {
  // The directory has to exist before the material files are written into it.
  std::filesystem::create_directories(root_ / "materials");
  // 1e400 is well-formed JSON but lies beyond the range of a double, which ends near 1.8e308. The
  // parser itself fails here, before any field is read.
  write("templates/Overflow.json", R"({"object": {"name": "T", "transform": {"position": [1e400, 0, 0]}}})");
  // This scene is valid by itself. The fault sits in the template, so the message has to name the
  // template's file.
  write("scenes/UsesOverflow.json", R"({"objects": [{"template": "templates/Overflow"}]})");
  write("scenes/Overflow.json", R"({"objects": [{"name": "A", "transform": {"position": [0, -1e400, 0]}}]})");
  write("scenes/NameNotText.json", R"({"objects": [{"name": 5}]})");
  write("materials/Overflow.json", R"({"type": "Material", "smoothness": 1e400})");
  // An ordinary string literal, because a raw one would keep the escapes as text. The bytes 0xff
  // and 0xfe occur nowhere in valid UTF-8.
  write("materials/BadUtf8.json", "{\"type\": \"Material\", \"name\": \"\xff\xfe\"}");
  struct Case {
    const char* what;
    // Each load is wrapped in a function so that it throws inside the try block below and not
    // while the table is built.
    std::function<void()> load;
    const char* file;
  } cases[] = {
      {"scene", [] { scenes().loadScene("Overflow", LoadSceneMode::Additive); }, "Overflow.json"},
      {"template inside a scene", [] { scenes().loadScene("UsesOverflow", LoadSceneMode::Additive); },
       "templates/Overflow.json"},
      {"template", [] { instantiate("templates/Overflow"); }, "templates/Overflow.json"},
      {"data asset", [] { assets().load<Material>("materials/Overflow"); }, "materials/Overflow.json"},
      {"bad text encoding", [] { assets().load<Material>("materials/BadUtf8"); }, "materials/BadUtf8.json"},
      {"a name that is no text", [] { scenes().loadScene("NameNotText", LoadSceneMode::Additive); },
       "NameNotText.json field 'name': expected text"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed load must take back the objects it had already built, so the count has to be the
    // same afterwards.
    size_t before = engine_->objects().count();
    try {
      c.load();
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine_->objects().count(), before);
  }
  for (const char* scene : {"Overflow", "UsesOverflow"}) {
    SCOPED_TRACE(scene);
    // The asynchronous path does not throw at the caller. The operation carries the error, which
    // is there once the frames have run.
    auto op = engine_->scenes().loadSceneAsync(scene, LoadSceneMode::Additive);
    engine_->runFrames(3);
    ASSERT_TRUE(op->failed());
    EXPECT_NE(op->error().find("Overflow.json"), std::string::npos) << op->error();
    // The message also quotes the number that could not be read.
    EXPECT_NE(op->error().find("1e400"), std::string::npos) << op->error();
  }
}

// Template instances nest objects across files, each file shallow: the object depth bound holds there.
TEST_F(LoadFaults, ObjectsNestedThroughTemplatesStopAtTheDepthBound) {
  // With two levels for each template the chain comes to about 600 levels, far beyond the bound of
  // 256.
  const int levels = 300;
  // Each template holds a single child, an instance of the next template. No file is deep by
  // itself, so a limit on the depth of one JSON file would not catch the chain.
  for (int i = 0; i < levels; ++i)
    write("templates/T" + std::to_string(i) + ".json",
          R"({"object": {"name": "t)" + std::to_string(i) + R"(", "children": [{"template": "templates/T)" +
              std::to_string(i + 1) + R"("}]}})");
  // Ends the chain, so the load can fail only for its depth and not for a missing file or a cycle.
  write("templates/T" + std::to_string(levels) + ".json", R"({"object": {"name": "leaf"}})");
  write("scenes/Deep.json", R"({"objects": [{"template": "templates/T0"}]})");
  try {
    engine_->scenes().loadScene("Deep", LoadSceneMode::Additive);
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    std::string msg = e.what();
    // Named where the bound is crossed: 128 templates of two levels each.
    EXPECT_NE(msg.find("templates/T127.json: object 't127'"), std::string::npos) << msg.substr(0, 400);
    EXPECT_NE(msg.find("objects nest deeper than 256 levels"), std::string::npos) << msg.substr(0, 400);
  }
  // The objects built on the way down to the bound are gone again.
  EXPECT_EQ(engine_->objects().count(), 0u);
  // Within the bound it loads.
  write("scenes/Shallow.json", R"({"objects": [{"template": "templates/T200"}]})");
  // From T200 to T299 there are 100 templates of two levels, and the leaf adds one: 201 levels,
  // under the bound of 256.
  EXPECT_NO_THROW(engine_->scenes().loadScene("Shallow", LoadSceneMode::Additive));
}

TEST_F(LoadFaults, QuotedNamesAreCutAfterAbout200Characters) {
  const std::string huge(100000, 'z');
  // The object's name and the unregistered component type are both huge, so every name quoted in
  // the message has to be cut.
  write("scenes/Huge.json", R"({"objects": [{"name": ")" + huge + R"(", "components": [{"type": ")" + huge + R"("}]}]})");
  try {
    engine_->scenes().loadScene("Huge", LoadSceneMode::Additive);
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    std::string msg = e.what();
    // Two names cut at 200 characters take some 400, which leaves room for the rest of the
    // message. A single uncut name would already break the limit.
    EXPECT_LT(msg.size(), 1000u);
    // The cut name ends in an ellipsis and still gets its closing quote.
    EXPECT_NE(msg.find(std::string(200, 'z') + "\u2026'"), std::string::npos) << msg;
  }
}

namespace {
// Records, when it wakes, whether an object of the scene before is still found.
class SeesOld : public Component {
 public:
  // The lookup goes through the scene manager from inside awake, so it sees just what the new
  // scene's components would see.
  void awake() override { journal().push_back(scenes().find("OldThing") ? "awake sees old" : "awake alone"); }
};
}  // namespace

TEST_F(LoadFaults, ASingleLoadDestroysTheOldSceneBeforeTheNewOneWakes) {
  // The registry is a single shared instance, so the type is added only if it is not there yet.
  if (!ComponentRegistry::instance().find("SeesOld")) ComponentRegistry::instance().add<SeesOld>("SeesOld");
  write("scenes/Old.json", R"({"objects": [{"name": "OldThing", "components": [{"type": "Probe", "tag": "old"}]}]})");
  write("scenes/New.json", R"({"objects": [{"name": "NewThing", "components": [{"type": "SeesOld"}]}]})");
  auto& sm = engine_->scenes();
  // The second witness is the load event, which comes after the new objects have woken.
  int id = sm.sceneLoaded.subscribe([&](Scene& s) {
    journal().push_back("loaded " + s.name() + (sm.find("OldThing") ? " sees old" : " alone"));
  });
  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "async" : "at once");
    // A single load, so it also clears away the New scene left by the round before.
    sm.loadScene("Old");
    // Drops the entries made while Old was loaded and woke up, leaving those of the change to New.
    journal().clear();
    if (async) {
      sm.loadSceneAsync("New");
      engine_->runFrames(3);
    } else {
      sm.loadScene("New");
    }
    std::vector<std::string> order;
    // The asynchronous round runs frames in which the old probe may still start and update. Those
    // entries are left out, so both ways of loading can be held to the same list.
    for (auto& e : journal())
      if (e.find("update") == std::string::npos && e.find("late") == std::string::npos && e != "old.start")
        order.push_back(e);
    // The old scene's hooks have all run before the first awake of the new one, not just before
    // the loaded event.
    EXPECT_EQ(order, (std::vector<std::string>{"old.disable", "old.destroy", "awake alone", "loaded New alone"}));
    EXPECT_EQ(sm.activeScene(), sm.getSceneByName("New"));
  }
  sm.sceneLoaded.unsubscribe(id);
}

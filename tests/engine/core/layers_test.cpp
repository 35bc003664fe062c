// Object layers and camera culling masks as scene and template files declare them.
#include "core_fixture.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/scene.hpp"

using namespace engine;
using testing_support::CoreTest;

namespace {

TEST_F(CoreTest, LayersAndCullingMasksComeFromTheFiles) {
  // The layer is set on the template's root object, so an instance without a layer of its own
  // shows whether the template's value comes through.
  write("templates/Badge.json", R"({"object": {"name": "Badge", "layer": "UI"}})");
  // A layer is given by name or by index. Moved Badge names layer 3 over its template's UI, so the
  // instance's own value has to win.
  write("scenes/Layers.json", R"({"objects": [
    {"name": "World"},
    {"name": "Hud", "layer": "UI"},
    {"name": "Special", "layer": 8},
    {"name": "Badge", "template": "templates/Badge"},
    {"name": "Moved Badge", "template": "templates/Badge", "layer": 3},
    {"name": "Main", "components": [{"type": "Camera"}]},
    {"name": "UiCam", "components": [{"type": "Camera", "cullingMask": ["UI", 3]}]},
    {"name": "Blind", "components": [{"type": "Camera", "cullingMask": []}]}
  ]})");
  engine_->scenes().loadScene("Layers");
  // Objects are looked up by name, so the second instance of the template needs a name of its own
  // to be told from the first.
  auto layerOf = [&](const char* name) { return engine_->scenes().find(name)->layer(); };
  EXPECT_EQ(layerOf("World"), kDefaultLayer);
  EXPECT_EQ(layerOf("Hud"), kUiLayer);
  EXPECT_EQ(layerOf("Special"), 8);
  EXPECT_EQ(layerOf("Badge"), kUiLayer);
  EXPECT_EQ(layerOf("Moved Badge"), 3);
  auto maskOf = [&](const char* name) { return engine_->scenes().find(name)->getComponent<Camera>()->cullingMask; };
  // A camera that leaves the field out draws all 32 layers, one bit for each.
  EXPECT_EQ(maskOf("Main"), 0xffffffffu);
  // Names and indices may be mixed in one list. Every entry sets the bit at its layer's index, so
  // the 3 contributes 1 << 3 = 8.
  EXPECT_EQ(maskOf("UiCam"), (1u << kUiLayer) | (1u << 3));
  // An empty list is not treated as a missing field: it gives a mask without bits, not the default
  // with all of them.
  EXPECT_EQ(maskOf("Blind"), 0u);
  // Copies keep layer and mask.
  Object* copy = instantiate(*engine_->scenes().find("Special"));
  EXPECT_EQ(copy->layer(), 8);
  Object* cam = instantiate(*engine_->scenes().find("UiCam"));
  EXPECT_TRUE(cam->getComponent<Camera>()->drawsLayer(kUiLayer));
  EXPECT_FALSE(cam->getComponent<Camera>()->drawsLayer(kDefaultLayer));
}

TEST_F(CoreTest, BadLayersAndMasksFailNamingFileObjectAndField) {
  write("templates/Plain.json", R"({"object": {"name": "Plain"}})");
  // Layers run from 0 to 31, so 32 and -1 lie just outside at either end. A boolean is no layer
  // index, and a mask has to be a list even when it names a single layer.
  const struct {
    const char* file;
    const char* object;
    const char* expected;
  } cases[] = {
      {R"({"name": "A", "layer": "Nope"})", "A", "field 'layer'"},
      {R"({"name": "A", "layer": 32})", "A", "field 'layer'"},
      {R"({"name": "A", "layer": true})", "A", "field 'layer'"},
      {R"({"name": "A", "template": "templates/Plain", "layer": -1})", "A", "field 'layer'"},
      {R"({"name": "C", "components": [{"type": "Camera", "cullingMask": ["Bogus"]}]})", "C", "field 'cullingMask'"},
      {R"({"name": "C", "components": [{"type": "Camera", "cullingMask": [40]}]})", "C", "field 'cullingMask'"},
      {R"({"name": "C", "components": [{"type": "Camera", "cullingMask": "UI"}]})", "C", "field 'cullingMask'"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The counter gives each case its own scene file, so finding the name in the message proves
    // that the right file was reported.
    const std::string name = "bad_layer_" + std::to_string(i++);
    write("scenes/" + name + ".json", std::string(R"({"objects": [)") + c.file + "]}");
    try {
      engine_->scenes().loadScene(name, LoadSceneMode::Additive);
      // Reached only when the load did not throw, which is itself the failure.
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(name), std::string::npos) << msg;
      // The quotes are part of the search, since a bare A or C could turn up anywhere in the
      // message.
      EXPECT_NE(msg.find(std::string("'") + c.object + "'"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
}

}  // namespace

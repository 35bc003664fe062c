// Cameras draw the layers their culling masks name; a UI camera over the scene draws UI only; a scene
// without a camera says so once; multisampled frames read back the same every time.
#include <epoxy/gl.h>

#include "engine/core/camera.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "picture.hpp"
#include "render_fixture.hpp"

using namespace engine;
using namespace engine::render;

namespace {

Object* mesh(const char* name, Shape shape, Vec3 pos, int layer = kDefaultLayer) {
  Object* o = Object::create(name);
  o->transform().setPosition(pos);
  o->addComponent<MeshRenderer>().shape = shape;
  o->setLayer(layer);
  return o;
}

class CameraMaskTest : public RenderTest {
 protected:
  // A lit scene of three shapes and a particle system under the main camera, a box on the UI layer,
  // and the UI camera canvas template with one image.
  void SetUp() override {
    RenderTest::SetUp();
    Object* cam = Object::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 3, -8});
    cam->transform().setRotation(math::euler({15, 0, 0}));
    main_ = &cam->addComponent<Camera>();
    Object::create("Sun")->addComponent<Light>();
    mesh("Ground", Shape::Plane, {0, 0, 0});
    mesh("Box", Shape::Box, {-1, 1, 0});
    mesh("Ball", Shape::Sphere, {1, 1, 0});
    mesh("UI Box", Shape::Box, {0, 2, 0}, kUiLayer);
    auto& ps = Object::create("Sparks")->addComponent<ParticleSystem>();
    ps.loop = true;
    ps.rate = 50;
    Object* canvas = instantiate("ui/CameraCanvas");
    ASSERT_NE(canvas, nullptr);
    Object* img = Object::createWith<ui::RectTransform>("Badge", &canvas->transform());
    ui::rectOf(*img)->setSizeDelta({200, 200});
    img->addComponent<ui::Image>().color = {1, 1, 0, 1};
    ui_ = engine_->scenes().find("UiCamera")->getComponent<Camera>();
    ASSERT_NE(ui_, nullptr);
    for (int i = 0; i < 10; ++i) session_->frame();  // particles up
  }
  int drawCalls() {
    session_->frame();
    return session_->renderer().stats().drawCalls;
  }
  Camera* main_ = nullptr;
  Camera* ui_ = nullptr;
};

TEST_F(CameraMaskTest, CamerasDrawOnlyTheLayersTheirMasksName) {
  EXPECT_EQ(ui_->cullingMask, 1u << kUiLayer) << "as the template declares";
  EXPECT_EQ(engine_->scenes().find("CameraCanvas")->layer(), kUiLayer);
  const uint32_t all = 0xffffffffu, defaultOnly = 1u << kDefaultLayer;
  struct Case {
    const char* what;
    uint32_t mainMask, uiMask;
  };
  const Case cases[] = {
      {"every camera draws everything", all, all},
      {"the UI camera draws UI only", all, 1u << kUiLayer},
      {"each camera its own layer", defaultOnly, 1u << kUiLayer},
      {"the UI camera draws nothing of the world", all, 0},
  };
  int calls[4];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].what);
    main_->cullingMask = cases[i].mainMask;
    ui_->cullingMask = cases[i].uiMask;
    calls[i] = drawCalls();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // The UI camera drawing the world again costs plane, box, sphere and the particles;
  // drawing the UI layer only costs the one box.
  EXPECT_EQ(calls[0] - calls[1], 3);
  EXPECT_EQ(calls[1] - calls[3], 1);
  EXPECT_EQ(calls[2], calls[1]) << "the main camera's box call still draws the Default box";
  std::printf("[ draw calls ] UI camera drawing everything: %d, UI only: %d\n", calls[0], calls[1]);
}

TEST_F(CameraMaskTest, AMaskedCameraLeavesOutTheOtherLayersPixels) {
  ui_->cullingMask = 0;
  Vec3 sky{0.f};
  auto boxPixel = [&](uint32_t mask) {
    main_->cullingMask = mask;
    Picture pic = shootPicture(*session_, "mask_" + std::to_string(mask));
    Vec3 s = main_->worldToScreenPoint({0, 2, -0.5f});
    sky = pic.at(5, 5);
    return pic.at(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Vec3 shown = boxPixel(0xffffffffu);
  EXPECT_GT(glm::length(shown - sky), 0.2f) << "the UI-layer box is drawn";
  const Vec3 hidden = boxPixel(1u << kDefaultLayer);
  EXPECT_LT(glm::length(hidden - sky), 0.05f) << "and left out by a Default-only mask";
}

TEST_F(CameraMaskTest, MultisampledFramesAreRepeatableBitForBit) {
  // The driver decides whether 4x is granted; either way two shots of one state are identical.
  const int samples = session_->window().samples();
  EXPECT_TRUE(samples == 0 || samples == 1 || samples >= 4) << samples;
  ParticleSystem* sparks = engine_->scenes().find("Sparks")->getComponent<ParticleSystem>();
  sparks->object().setActive(false);
  Picture a = shootPicture(*session_, "msaa_a");
  Picture b = shootPicture(*session_, "msaa_b");
  ASSERT_FALSE(a.px.empty());
  EXPECT_TRUE(a.px == b.px);
  std::printf("[ samples ] %d\n", samples);
}

TEST(WindowSamples, ARefusedSampleCountFallsBackQuietly) {
  chooseVideoDriver(true);
  LogCapture log;
  for (int asked : {64, 0}) {
    SCOPED_TRACE(asked);
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.multisamples = asked;
    std::string error;
    auto w = Window::open(o, error);
    ASSERT_NE(w, nullptr) << error;
    EXPECT_LE(w->samples(), asked == 0 ? 1 : asked);
  }
  EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0u);
}

TEST_F(RenderTest, ASceneWithoutACameraWarnsOnceNamingIt) {
  LogCapture log;
  for (int i = 0; i < 5; ++i) session_->frame();
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "[Renderer] Scene 'Test' has no camera"));
  Object* cam = Object::create("Camera");
  cam->addComponent<Camera>();
  session_->frame();
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

}  // namespace

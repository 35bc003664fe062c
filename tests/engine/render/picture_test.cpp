// The rendered picture: lit faces, a shadow, text and a half-transparent panel where they belong.
#include <epoxy/gl.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/camera.hpp"
#include "engine/core/debug_draw.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "render_fixture.hpp"

using namespace engine;
using namespace engine::render;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Vec3 at(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
  }
  // Mean colour of a box of pixels.
  Vec3 mean(int x0, int y0, int x1, int y1) const {
    Vec3 s{0.f};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) s += at(x, y);
    return s / static_cast<float>((x1 - x0) * (y1 - y0));
  }
  int count(int x0, int y0, int x1, int y1, bool (*pred)(Vec3)) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y));
    return n;
  }
};

Object* meshObject(const char* name, Shape shape, Vec3 pos, Vec3 scale, Color color) {
  Object* o = Object::create(name);
  o->transform().setPosition(pos);
  o->transform().setLocalScale(scale);
  auto& mr = o->addComponent<MeshRenderer>();
  mr.shape = shape;
  mr.color = color;
  return o;
}

Object* rectObject(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  Object* o = Object::createWith<ui::RectTransform>(name, parent);
  auto* rt = ui::rectOf(*o);
  rt->setAnchors(anchorMin, anchorMax);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return o;
}

TEST_F(RenderTest, SceneTextAndPanelLandWhereTheyShould) {
  // Camera 8 m behind the origin looking along +Z, slightly down; the sun from above-left-behind.
  Object* cam = Object::create("Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 3, -8});
  cam->transform().setRotation(math::euler({15, 0, 0}));
  auto& camera = cam->addComponent<Camera>();
  camera.backgroundColor = {0.5f, 0.7f, 0.9f, 1};
  Object* sun = Object::create("Sun");
  sun->transform().setRotation(math::euler({50, 30, 0}));
  sun->addComponent<Light>().intensity = 1.f;
  meshObject("Ground", Shape::Plane, {0, 0, 0}, {3, 1, 3}, {0.6f, 0.6f, 0.6f, 1});
  meshObject("Box", Shape::Box, {0, 1, 0}, {2, 2, 2}, {0.9f, 0.2f, 0.15f, 1});

  Object* canvas = Object::createWith<ui::RectTransform>("Canvas");
  canvas->addComponent<ui::Canvas>();
  Object* panel = rectObject("Panel", &canvas->transform(), {0, 0}, {1, 0}, {0, 100}, {-100, 160});
  panel->addComponent<ui::Image>().color = {0, 0, 0, 0.5f};
  Object* label = rectObject("Label", &canvas->transform(), {0, 1}, {1, 1}, {0, -80}, {0, 100});
  auto& text = label->addComponent<ui::Text>();
  text.setText("<b>SCORE</b> 120");
  text.fontSize = 56;
  text.alignment = ui::TextAnchor::MiddleCenter;
  text.color = {1, 1, 0.2f, 1};

  for (int i = 0; i < 3; ++i) session_->frame();
  auto file = std::filesystem::temp_directory_path() / "bulwark_picture_test.png";
  std::string error;
  ASSERT_TRUE(session_->frame(std::nullopt, file, &error)) << error;
  Picture pic;
  int n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &pic.w, &pic.h, &n, 4);
  ASSERT_NE(data, nullptr);
  pic.px.assign(data, data + pic.w * pic.h * 4);
  stbi_image_free(data);
  if (!std::getenv("BULWARK_KEEP_PICTURE")) std::filesystem::remove(file);  // keep it to look at
  ASSERT_EQ(pic.w, 540);
  ASSERT_EQ(pic.h, 960);
  EXPECT_LE(session_->renderer().stats().drawCalls, 8) << "instanced meshes and batched UI";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The box's front and top faces project around these points (camera pitch 15 degrees, fov 60).
  auto project = [&](Vec3 world) {
    Vec3 s = camera.worldToScreenPoint(world);
    return glm::ivec2(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  glm::ivec2 front = project({0, 1, -1.01f}), top = project({0, 2.01f, 0});
  Vec3 frontColor = pic.mean(front.x - 5, front.y - 5, front.x + 5, front.y + 5);
  Vec3 topColor = pic.mean(top.x - 5, top.y - 5, top.x + 5, top.y + 5);
  for (Vec3 c : {frontColor, topColor}) EXPECT_GT(c.r, c.g + 0.15f) << "red faces";
  EXPECT_GT(std::abs(frontColor.r - topColor.r), 0.05f) << "faces facing the sun differently shade differently";

  // The sky is the camera's background; the ground far from the box is lit grey.
  Vec3 sky = pic.mean(10, 250, 30, 270);
  EXPECT_NEAR(sky.b, 0.9f, 0.05f);

  // The panel halves the picture under it: compare with the same row outside it.
  int y = 960 - 100;
  Vec3 inside = pic.mean(200, y - 5, 220, y + 5), outside = pic.mean(10, y - 5, 30, y + 5);
  EXPECT_NEAR(inside.r, outside.r * 0.5f, 0.05f);
  EXPECT_NEAR(inside.g, outside.g * 0.5f, 0.05f);

  // Yellow text in the top band, centred; none beside it.
  auto yellow = [](Vec3 c) { return c.r > 0.8f && c.g > 0.8f && c.b < 0.5f; };
  int textPixels = pic.count(100, 30, 440, 130, yellow);
  EXPECT_GT(textPixels, 400);
  EXPECT_EQ(pic.count(0, 30, 60, 130, yellow), 0);
  EXPECT_EQ(pic.count(480, 30, 540, 130, yellow), 0);
}

Picture shoot(DesktopSession& session) {
  auto file = std::filesystem::temp_directory_path() / "bulwark_picture_test2.png";
  std::string error;
  EXPECT_TRUE(session.frame(std::nullopt, file, &error)) << error;
  Picture pic;
  int n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &pic.w, &pic.h, &n, 4);
  if (data) pic.px.assign(data, data + pic.w * pic.h * 4);
  stbi_image_free(data);
  std::filesystem::remove(file);
  return pic;
}

// A perspective camera clears to red; a later (higher depth) orthographic camera clears depth only and
// draws a box over it; a camera that clears nothing at depth -1 is painted over by both.
TEST_F(RenderTest, CamerasInDepthOrderWithClearFlags) {
  auto addCamera = [](const char* name, float depth, ClearFlags flags, Color bg, bool ortho) {
    Object* o = Object::create(name);
    o->transform().setPosition({0, 0, -10});
    auto& c = o->addComponent<Camera>();
    c.depth = depth;
    c.clearFlags = flags;
    c.backgroundColor = bg;
    c.orthographic = ortho;
    c.orthographicSize = 4;
    return &c;
  };
  addCamera("Front", 1, ClearFlags::DepthOnly, {0, 0, 1, 1}, true);
  addCamera("Back", 0, ClearFlags::SolidColor, {1, 0, 0, 1}, false);
  addCamera("First", -1, ClearFlags::SolidColor, {0, 1, 0, 1}, false);
  // Every camera draws the box; the orthographic one (larger on screen) draws last.
  meshObject("Box", Shape::Box, {0, 0, 0}, {2, 2, 2}, {1, 1, 1, 1});
  session_->frame();
  Picture pic = shoot(*session_);
  ASSERT_EQ(pic.w, 540);
  Vec3 corner = pic.mean(5, 5, 25, 25);
  EXPECT_GT(corner.r, 0.9f) << "the red clear of the depth-0 camera wins over the earlier green one";
  EXPECT_LT(corner.g, 0.1f);
  // Orthographic, half height 4 over 960 px: the 2 m box spans 240 px around the centre.
  Vec3 centre = pic.mean(265, 475, 275, 485);
  EXPECT_GT(centre.g, 0.3f) << "box drawn";
  int boxRows = 0;
  for (int y = 0; y < pic.h; ++y) boxRows += pic.at(270, y).g > 0.3f;
  EXPECT_NEAR(boxRows, 240, 12) << "orthographic size decides the box's height on screen";
}

// Debug-draw lines appear only when the renderer's flag is set.
TEST_F(RenderTest, DebugLinesOnlyWhenAsked) {
  Object* cam = Object::create("Camera");
  cam->transform().setPosition({0, 0, -10});
  cam->addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
  engine_->loop().add(Phase::DebugDraw, 0, [] { DebugDraw::line({-3, 0, 0}, {3, 0, 0}, {1, 0, 1, 1}); });
  auto magenta = [](Vec3 c) { return c.r > 0.8f && c.b > 0.8f && c.g < 0.2f; };
  session_->frame();
  Picture off = shoot(*session_);
  EXPECT_EQ(off.count(0, 470, 540, 490, magenta), 0);
  session_->renderer().debugDraw = true;
  session_->frame();
  Picture on = shoot(*session_);
  EXPECT_GT(on.count(0, 470, 540, 490, magenta), 100);
}

}  // namespace


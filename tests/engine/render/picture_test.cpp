// The rendered picture: lit faces, a shadow, text and a half-transparent panel where they belong.
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/camera.hpp"
#include "engine/core/debug_draw.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "picture.hpp"
#include "render_fixture.hpp"

using namespace engine;
using namespace engine::render;

namespace {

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
  Picture pic = shootPicture(*session_, "sandbox_like");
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

// Named after the running test, so kept pictures don't overwrite each other.
Picture shoot(DesktopSession& session) {
  return shootPicture(session, ::testing::UnitTest::GetInstance()->current_test_info()->name());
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


// Rich-text spans pick the bold and italic faces: bold lays down more ink, italic leans right
// (its ink sits further right at the top of the line than at the bottom).
TEST_F(RenderTest, BoldAndItalicSpansUseTheirFaces) {
  Object* cam = Object::create("Camera");
  cam->addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
  Object* canvas = Object::createWith<ui::RectTransform>("Canvas");
  canvas->addComponent<ui::Canvas>();
  const char* lines[] = {"IIIIIIII", "<b>IIIIIIII</b>", "<i>IIIIIIII</i>"};
  for (int i = 0; i < 3; ++i) {
    Object* label = rectObject("Line", &canvas->transform(), {0, 1}, {1, 1}, {0, -100.f - 150.f * i}, {0, 120});
    auto& text = label->addComponent<ui::Text>();
    text.setText(lines[i]);
    text.fontSize = 80;
    text.alignment = ui::TextAnchor::MiddleCenter;
    text.color = {1, 1, 1, 1};
  }
  session_->frame();
  Picture pic = shoot(*session_);
  ASSERT_EQ(pic.w, 540);
  auto ink = [](Vec3 c) { return c.r > 0.5f; };
  // Mean x of the ink in rows [y0, y1).
  auto inkX = [&](int y0, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < pic.w; ++x)
        if (ink(pic.at(x, y))) sum += x, ++n;
    return n ? sum / n : 0.0;
  };
  int band[3][2];
  int amount[3];
  for (int i = 0; i < 3; ++i) {
    band[i][0] = 100 + 150 * i - 60;
    band[i][1] = 100 + 150 * i + 60;
    amount[i] = pic.count(0, band[i][0], pic.w, band[i][1], +ink);
  }
  ASSERT_GT(amount[0], 500) << "regular text drawn";
  EXPECT_GT(amount[1], amount[0] * 5 / 4) << "bold is heavier";
  // Glyph tops and bottoms: the middle 60 rows of the band split in two.
  double regularLean = inkX(band[0][0] + 30, band[0][0] + 60) - inkX(band[0][0] + 60, band[0][0] + 90);
  double italicLean = inkX(band[2][0] + 30, band[2][0] + 60) - inkX(band[2][0] + 60, band[2][0] + 90);
  EXPECT_NEAR(regularLean, 0.0, 1.5) << "upright";
  EXPECT_GT(italicLean, 4.0) << "italic leans right";
}


// UI drawing features, each in its own patch of a black frame: a half fill, a half-transparent
// group, a mask clipping its child, a nested canvas sorted over a later sibling, a type-writer count.
TEST_F(RenderTest, FillsGroupsMasksSortingAndTypeWriterCount) {
  Object* cam = Object::create("Camera");
  cam->addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
  Object* canvas = Object::createWith<ui::RectTransform>("Canvas");
  canvas->addComponent<ui::Canvas>();
  // A box centred at (cx, cy) pixels from the top-left.
  auto box = [](const char* name, Transform* parent, float cx, float cy, float w, float h) {
    return rectObject(name, parent, {0, 1}, {0, 1}, {cx, -cy}, {w, h});
  };
  auto image = [](Object* o, Color c) -> ui::Image& {
    auto& img = o->addComponent<ui::Image>();
    img.color = c;
    return img;
  };
  Transform* root = &canvas->transform();

  auto& fill = image(box("Fill", root, 120, 70, 200, 100), {1, 1, 1, 1});
  fill.type = ui::ImageType::Filled;
  fill.fillMethod = ui::FillMethod::Horizontal;
  fill.setFillAmount(0.5f);

  Object* group = box("Group", root, 120, 200, 200, 100);
  group->addComponent<ui::CanvasGroup>().alpha = 0.5f;
  image(box("InGroup", &group->transform(), 100, 50, 200, 100), {1, 1, 1, 1});

  Object* mask = box("Mask", root, 70, 330, 100, 100);
  mask->addComponent<ui::RectMask>();
  image(box("Masked", &mask->transform(), 100, 50, 200, 100), {1, 1, 1, 1});

  // The nested canvas comes first in the hierarchy but sorts above the red image after it.
  Object* nested = box("Nested", root, 120, 460, 200, 100);
  auto& nc = nested->addComponent<ui::Canvas>();
  nc.overrideSorting = true;
  nc.sortingOrder = 5;
  image(box("Green", &nested->transform(), 100, 50, 200, 100), {0, 1, 0, 1});
  image(box("Red", root, 120, 460, 200, 100), {1, 0, 0, 1});

  auto text = [&](const char* name, float cy, int visible) {
    auto& t = box(name, root, 270, cy, 540, 100)->addComponent<ui::Text>();
    t.setText("IIIIIIIIIIII");
    t.fontSize = 60;
    t.alignment = ui::TextAnchor::MiddleLeft;
    t.color = {1, 1, 1, 1};
    t.setMaxVisibleCharacters(visible);
  };
  text("All", 600, -1);
  text("Typed", 720, 4);

  session_->frame();
  Picture pic = shoot(*session_);
  ASSERT_EQ(pic.w, 540);
  struct Patch {
    const char* what;
    int x0, y0, x1, y1;
    Vec3 expected;
  } patches[] = {
      {"filled half", 30, 40, 110, 100, {1, 1, 1}},      {"unfilled half", 130, 40, 210, 100, {0, 0, 0}},
      {"group at half alpha", 40, 170, 200, 230, {0.5f, 0.5f, 0.5f}},
      {"inside the mask", 30, 300, 110, 360, {1, 1, 1}}, {"clipped by the mask", 130, 300, 210, 360, {0, 0, 0}},
      {"nested canvas on top", 40, 430, 200, 490, {0, 1, 0}},
  };
  for (const auto& p : patches) {
    Vec3 m = pic.mean(p.x0, p.y0, p.x1, p.y1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], p.expected[k], 0.06f) << p.what << " channel " << k;
  }
  auto ink = [](Vec3 c) { return c.r > 0.5f; };
  int all = pic.count(0, 560, pic.w, 640, +ink), typed = pic.count(0, 680, pic.w, 760, +ink);
  ASSERT_GT(all, 300);
  EXPECT_NEAR(static_cast<double>(typed) / all, 4.0 / 12.0, 0.06) << "four of twelve letters shown";
}


// A sliced sprite keeps its corners at their size whatever the rect; a simple one stretches them.
TEST_F(RenderTest, SlicedSpriteKeepsItsCornersSimpleOneStretches) {
  Object* cam = Object::create("Camera");
  cam->addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
  Object* canvas = Object::createWith<ui::RectTransform>("Canvas");
  canvas->addComponent<ui::Canvas>();
  // Left edges at x = 20; top edges at the given y; 100 px tall.
  auto panel = [&](float top, float width, ui::ImageType type) {
    Object* o = rectObject("Panel", &canvas->transform(), {0, 1}, {0, 1}, {20 + width / 2, -(top + 50)}, {width, 100});
    auto& img = o->addComponent<ui::Image>();
    img.sprite = "panel";
    img.type = type;
    img.border = {24, 24, 24, 24};
  };
  panel(20, 200, ui::ImageType::Sliced);
  panel(140, 500, ui::ImageType::Sliced);
  panel(260, 200, ui::ImageType::Simple);
  panel(380, 500, ui::ImageType::Simple);
  session_->frame();
  Picture pic = shoot(*session_);
  ASSERT_EQ(pic.w, 540);
  // Largest channel difference over the 24 x 24 top-left corners of two panels.
  auto cornerDifference = [&](int topA, int topB) {
    float worst = 0.f;
    for (int y = 0; y < 24; ++y)
      for (int x = 20; x < 44; ++x) {
        Vec3 d = glm::abs(pic.at(x, topA + y) - pic.at(x, topB + y));
        worst = std::max({worst, d.r, d.g, d.b});
      }
    return worst;
  };
  Vec3 middle = pic.mean(100, 60, 140, 80);
  ASSERT_GT(middle.r + middle.g + middle.b, 0.3f) << "the panel sprite is drawn";
  EXPECT_LT(cornerDifference(20, 140), 0.03f) << "sliced corners do not depend on the width";
  EXPECT_GT(cornerDifference(260, 380), 0.1f) << "simple images stretch their corners";
}


// Camera canvases draw right after their camera, in camera depth order; overlays come last, by
// sorting order. Every square is centred, so the rings from the centre out tell the order.
TEST_F(RenderTest, CameraCanvasesByDepthThenOverlaysBySortingOrder) {
  auto camera = [](const char* name, float depth, ClearFlags flags) {
    auto& c = Object::create(name)->addComponent<Camera>();
    c.depth = depth;
    c.clearFlags = flags;
    c.backgroundColor = {0, 0, 0, 1};
    return &c;
  };
  auto square = [](const char* name, Camera* cam, int sorting, float side, Color color) {
    Object* canvas = Object::createWith<ui::RectTransform>(name);
    auto& cv = canvas->addComponent<ui::Canvas>();
    if (cam) {
      cv.renderMode = ui::RenderMode::ScreenSpaceCamera;
      cv.worldCamera = cam;
    }
    cv.sortingOrder = sorting;
    Object* img = rectObject("Square", &canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {side, side});
    img->addComponent<ui::Image>().color = color;
  };
  Camera* nearCam = camera("Near", 1, ClearFlags::DepthOnly);
  Camera* farCam = camera("Far", 0, ClearFlags::SolidColor);
  // Created in the opposite of the order they must draw in.
  square("Top overlay", nullptr, 2, 20, {0, 1, 0, 1});
  square("Lower overlay", nullptr, 1, 40, {1, 1, 1, 1});
  square("Near canvas", nearCam, 0, 100, {1, 1, 0, 1});
  square("Far canvas", farCam, 0, 200, {0, 0, 1, 1});
  session_->frame();
  Picture pic = shoot(*session_);
  ASSERT_EQ(pic.w, 540);
  struct Ring {
    int offset;  // pixels right of the centre
    Vec3 color;
    const char* what;
  } rings[] = {{0, {0, 1, 0}, "top overlay"},      {15, {1, 1, 1}, "lower overlay"},
               {35, {1, 1, 0}, "near camera's canvas"}, {75, {0, 0, 1}, "far camera's canvas"},
               {150, {0, 0, 0}, "background"}};
  for (const auto& r : rings) {
    Vec3 m = pic.mean(270 + r.offset - 2, 478, 270 + r.offset + 3, 483);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], r.color[k], 0.06f) << r.what << " channel " << k;
  }
}

}  // namespace


namespace {
// One layout of shadow casters over a ground plane: the same boxes (left, middle, right), created in
// `order`, with their colours and whether each casts.
struct CasterLayout {
  const char* name;
  int order[3];
  float alpha[3];
  bool casts[3];
};
}  // namespace

// The shadow map draws the casters either straight from the lit instances (when they are one run of
// them) or from copies of their own; both must give the picture the creation order does not change.
TEST_F(RenderTest, ShadowCastersGiveTheSamePictureWhateverTheirOrder) {
  Object* cam = Object::create("Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 6, -8});
  cam->transform().setRotation(math::euler({35, 0, 0}));
  cam->addComponent<Camera>().backgroundColor = {0.5f, 0.7f, 0.9f, 1};
  Object* sun = Object::create("Sun");
  sun->transform().setRotation(math::euler({60, 20, 0}));
  sun->addComponent<Light>();
  meshObject("Ground", Shape::Plane, {0, 0, 0}, {2, 1, 2}, {0.7f, 0.7f, 0.7f, 1})->getComponent<MeshRenderer>()->castShadows =
      false;

  const CasterLayout layouts[] = {
      // Opaque: the casters end the opaque run (shared), or a non-caster follows one (copied).
      {"opaque casters last", {1, 0, 2}, {1, 1, 1}, {true, false, true}},
      {"a non-caster between casters", {0, 1, 2}, {1, 1, 1}, {true, false, true}},
      // Transparent (alpha above a half casts): the casters start the transparent run, or not.
      {"transparent caster first", {2, 1, 0}, {1, 0.3f, 0.7f}, {true, true, true}},
      {"transparent caster after a non-caster", {0, 1, 2}, {1, 0.3f, 0.7f}, {true, true, true}},
      // The first layout with the right box casting nothing: its shadow must go.
      {"right box casts nothing", {1, 0, 2}, {1, 1, 1}, {true, false, false}},
  };
  const float xs[3] = {-2.5f, 0.f, 2.5f};
  std::vector<Picture> pictures;
  for (const CasterLayout& l : layouts) {
    Object* root = Object::create("Boxes");
    for (int k : l.order) {
      Object* box = Object::create("Box", &root->transform());
      box->transform().setPosition({xs[k], 1.2f, 0});
      auto& mr = box->addComponent<MeshRenderer>();
      mr.color = {0.8f, 0.3f, 0.2f, l.alpha[k]};
      mr.castShadows = l.casts[k];
    }
    session_->frame();
    pictures.push_back(shootPicture(*session_, std::string("casters_") + std::to_string(pictures.size())));
    ASSERT_FALSE(pictures.back().px.empty()) << l.name;
    root->destroy();
    session_->frame();
  }
  EXPECT_TRUE(pictures[0].px == pictures[1].px) << "opaque casters drawn from a run or from copies";
  EXPECT_TRUE(pictures[2].px == pictures[3].px) << "transparent casters drawn from a run or from copies";
  EXPECT_FALSE(pictures[0].px == pictures[4].px) << "a caster's shadow is drawn";
}

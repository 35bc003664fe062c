/*
 * Checks how rectangles are placed, first through the bare scale and layout functions and then
 * through a canvas with a scaler on a 540 × 960 screen. Expected values come in two units: canvas
 * units for rects and anchored positions, and pixels from the top-left corner for screen rects. A
 * window resize is visible at once, while edits to scaler fields and object destruction need an
 * engine frame before they count. The remaining tests follow a rect through moves, pivot changes
 * and reparenting, where position and anchors must stay consistent.
 */
#include <functional>

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// The blend takes the logarithms of both ratios. For 1080 × 960 the ratios are 1 and 0.5, whose
// base-2 logs are 0 and -1; halfway is -0.5, and 2 to that power is 0.7071, where a plain average
// would give 0.75. A screen with zero width has no usable logarithm and must yield scale 1.
TEST(RectMath, ScaleBlendsWidthAndHeightInLogSpace) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{540, 960}, 0.f, 0.5f},    {{540, 960}, 1.f, 0.5f},    {{1080, 1920}, 0.5f, 1.f},
      {{1080, 960}, 0.f, 1.f},    {{1080, 960}, 1.f, 0.5f},   {{1080, 960}, 0.5f, 0.70710677f},
      {{2160, 1920}, 0.f, 2.f},   {{0, 960}, 0.5f, 1.f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(matchWidthOrHeightScale(c.screen, {1080, 1920}, c.match), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(RectMath, AnchoredLayoutInsideParent) {
  Rect parent{{-50, -100}, {100, 200}};
  // Stretched with a 10-unit inset: size is the parent's minus 20, centred on the anchor box.
  RectLayout l = layoutRect(parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20});
  // The anchor box is the whole parent, so the size is 100 - 20 by 200 - 20.
  EXPECT_EQ(l.rect.size, Vec2(80, 180));
  // The rect is relative to its own pivot: half of 80 × 180 lies left of and below it.
  EXPECT_EQ(l.rect.min, Vec2(-40, -90));
  EXPECT_EQ(l.anchorReference, Vec2(0, 0));
  // Top-right anchor, pivot at the top-right corner.
  l = layoutRect(parent, {1, 1}, {1, 1}, {1, 1}, {30, 40});
  // Both anchors meet in the parent's corner, at -50 + 100 and -100 + 200.
  EXPECT_EQ(l.anchorReference, Vec2(50, 100));
  // With the pivot in the top-right corner the rect reaches a full width and height to the
  // negative side.
  EXPECT_EQ(l.rect.min, Vec2(-30, -40));
}

// The same layout (made for 1080 × 1920) lands on the same screen fractions at any window size.
TEST_F(UiTest, AnchoredRectsUnderTheScaler) {
  // Anchors and positions have y pointing up, whereas the expected pixels count down from the top.
  // The bottom bar sits 40 above the lower edge and is 120 high, so its top is at 1920 - 40 - 120
  // = 1760, and its width is 1080 - 100 = 980.
  struct Case {
    const char* name;
    Vec2 amin, amax, pivot, pos, size;
    Rect at1080;  // screen pixels at 1080 × 1920 (top-left origin)
  } cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{440, 910}, {200, 100}}},
      {"top-left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {{20, 30}, {100, 50}}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 120}, {{50, 1760}, {980, 120}}},
      {"full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1080, 1920}}},
      {"right pivot", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 100}, {300, 80}, {{770, 820}, {300, 80}}},
  };
  for (Vec2 screen : {Vec2(540, 960), Vec2(1080, 1920)}) {
    Screen::setSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    // Both screens have the reference aspect ratio, so one factor serves both axes: 0.5 for 540 ×
    // 960 and 1 for 1080 × 1920.
    float k = screen.x / 1080.f;
    for (const auto& c : cases) {
      Object* o = makeRect(c.name, canvas, c.amin, c.amax, c.pivot, c.pos, c.size);
      Rect r = screenRect(o);
      EXPECT_NEAR(r.min.x, c.at1080.min.x * k, 1e-3f) << c.name << " @" << screen.x;
      EXPECT_NEAR(r.min.y, c.at1080.min.y * k, 1e-3f) << c.name << " @" << screen.x;
      EXPECT_NEAR(r.size.x, c.at1080.size.x * k, 1e-3f) << c.name << " @" << screen.x;
      EXPECT_NEAR(r.size.y, c.at1080.size.y * k, 1e-3f) << c.name << " @" << screen.x;
      // The anchored position is in canvas units and must not take on the screen scale.
      EXPECT_EQ(rt(o).anchoredPosition(), c.pos) << c.name;
      o->destroy();
    }
    // Lets the destroyed rects go before the next screen size is tried.
    engine_->runFrame();
  }
}

// Scaler fields edited at run time apply by the end of the frame; no window resize is needed.
TEST_F(UiTest, ScalerEditsApplyInTheFrameTheyAreMade) {
  struct Case {
    const char* name;
    std::function<void(CanvasScaler&)> edit;
    Vec2 canvasUnits;  // the 540 × 960 screen in canvas units afterwards
  };
  const Case cases[] = {
      {"reference resolution", [](CanvasScaler& s) { s.referenceResolution = {540, 960}; }, {540, 960}},
      {"match height on a wide screen", [](CanvasScaler& s) {
         // Matching the height gives 960 / 480 = 2 pixels per unit, so the canvas measures 540 / 2
         // by 960 / 2 units.
         s.referenceResolution = {540, 480};
         s.matchWidthOrHeight = 1.f;
       }, {270, 480}},
      {"constant pixel size", [](CanvasScaler& s) {
         s.uiScaleMode = ScaleMode::ConstantPixelSize;
         s.scaleFactor = 2.f;
       }, {270, 480}},
      {"scaler disabled", [](CanvasScaler& s) { s.setEnabled(false); }, {540, 960}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new scene, so edits of the previous one cannot leak in. The pair is
    // called in this order because the framework has already run SetUp and will run the last
    // TearDown.
    TearDown();
    SetUp();
    Object* bar = makeRect("Bar", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100});
    // Every case starts at scale 0.5. If that does not hold, the later numbers mean nothing, so
    // the test stops here.
    ASSERT_EQ(rt(canvas).rect().size, Vec2(1080, 1920));
    c.edit(*canvas->getComponent<CanvasScaler>());
    engine_->runFrame();
    EXPECT_EQ(rt(canvas).rect().size, c.canvasUnits);
    EXPECT_EQ(rt(bar).rect().size.x, c.canvasUnits.x);  // the tree follows
    // The bar spans the full width, so it covers 540 pixels at any scale: 540 units at scale 1 or
    // 270 units at scale 2.
    EXPECT_NEAR(screenRect(bar).size.x, 540.f, 1e-3f);
  }
}

TEST_F(UiTest, ResizeReLaysOutNestedStretchedRects) {
  Object* panel = makeRect("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
  Object* bar = makeRect("Bar", panel, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
  // The bar inherits the panel's width, 1080 - 40.
  EXPECT_EQ(rt(bar).rect().size, Vec2(1040, 100));
  Screen::setSize(1080, 960);  // wider: width matched (match 0), so the canvas is 1080 × 960 units
  EXPECT_EQ(rt(canvas).rect().size, Vec2(1080, 960));
  EXPECT_EQ(rt(bar).rect().size, Vec2(1040, 100));
  Rect r = screenRect(bar);
  // The panel's 40 units of inset are split between two sides, and at scale 1 the 20 on top are 20
  // pixels.
  EXPECT_NEAR(r.min.y, 20.f, 1e-3f);
  EXPECT_NEAR(r.size.x, 1040.f, 1e-3f);
}

TEST_F(UiTest, MovingTheTransformAndSettingTheAnchoredPositionAgree) {
  Object* o = makeRect("A", canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 200}, {50, 50});
  // The anchor is the canvas corner at (-540, -960) from the pivot; adding (100, 200) gives this
  // position.
  EXPECT_EQ(rt(o).localPosition(), Vec3(-440, -760, 0));  // canvas pivot at its centre (540, 960)
  rt(o).setLocalPosition({-400, -700, 0});
  // The same sum run backwards: -400 + 540 and -700 + 960.
  EXPECT_EQ(rt(o).anchoredPosition(), Vec2(140, 260));
  // Pivot change keeps the anchored position: the rect moves around it.
  rt(o).setPivot({0, 0});
  EXPECT_EQ(rt(o).anchoredPosition(), Vec2(140, 260));
  EXPECT_EQ(rt(o).rect().min, Vec2(0, 0));
}

TEST_F(UiTest, ReparentingKeepsTheLayoutAndWorldToLocalInverts) {
  Object* a = makeRect("A", canvas, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {500, 500});
  Object* b = makeRect("B", canvas, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 40});
  // With false the anchored position stays as it is, so B jumps from the canvas corner to the
  // corner of A.
  rt(b).setParent(&rt(a), false);
  EXPECT_EQ(rt(b).anchoredPosition(), Vec2(0, 0));
  Rect r = screenRect(b);  // top-right corner of A: A spans x 5..255, y (top) 960-255..
  EXPECT_NEAR(r.max().x, 255.f, 1e-3f);
  EXPECT_NEAR(r.min.y, 960.f - 255.f, 1e-3f);
  Vec3 w = rt(b).worldCenter();
  // The centre is taken to world space and back, so the two conversions must cancel out up to
  // rounding.
  EXPECT_NEAR(glm::length(rt(b).worldToLocal(w) - rt(b).rect().center()), 0.f, 1e-3f);
}

TEST_F(UiTest, RectTransformsComeFromTemplates) {
  Object* view = Object::createWith<RectTransform>("View", &canvas->transform());
  auto& reg = ComponentRegistry::instance();
  // A missing key would make at() throw, so its presence is asserted first.
  ASSERT_TRUE(reg.transformKinds().count("rect"));
  reg.transformKinds().at("rect").copy(rt(canvas), rt(view));
  EXPECT_EQ(rt(view).sizeDelta(), rt(canvas).sizeDelta());
}

}  // namespace
}  // namespace ui_test

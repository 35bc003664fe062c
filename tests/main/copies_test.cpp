// Copies of live objects with the transform kinds other layers register (UI rect transforms).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/ui/ui.hpp"
#include "main/game_types.hpp"

using namespace engine;
using namespace engine::ui;

namespace {
// Checks that copying a tree of UI objects keeps the rect transforms, their layout values and the
// text on them, under the same parent and under a different one. rectObject() builds the
// originals, and expectSameLayout() compares an original with its copy. near() allows a small
// error for world corners, where the layout values themselves must be equal.
bool near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-3f; }

Object* rectObject(const std::string& name, Object* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
  // A null parent makes the object a root, as the canvas is.
  Object* o = Object::createWith<RectTransform>(name, parent ? &parent->transform() : nullptr);
  RectTransform& r = *rectOf(*o);
  r.setAnchors(amin, amax);
  r.setPivot(pivot);
  r.setSizeDelta(size);
  r.setAnchoredPosition(pos);
  return o;
}

// `sameParentRect` is false when the two hang under parents of different size. Panel's anchors run
// from 0.1 to 0.9, so they span 864 of the canvas's 1080 units but only 240 of Other's 300: the
// settings agree while the resulting sizes don't.
void expectSameLayout(Object* a, Object* b, bool sameParentRect = true) {
  RectTransform* ra = rectOf(*a);
  RectTransform* rb = rectOf(*b);
  // Stops the helper before the pointers are used if the copy came out with a plain transform.
  ASSERT_TRUE(ra && rb) << "the copy keeps the transform kind";
  EXPECT_EQ(ra->anchorMin(), rb->anchorMin());
  EXPECT_EQ(ra->anchorMax(), rb->anchorMax());
  EXPECT_EQ(ra->pivot(), rb->pivot());
  EXPECT_EQ(ra->sizeDelta(), rb->sizeDelta());
  EXPECT_EQ(ra->anchoredPosition(), rb->anchoredPosition());
  if (sameParentRect) {
    EXPECT_EQ(ra->rect().size, rb->rect().size) << "anchors stretch over the parent's rect";
  }
}
}  // namespace

TEST(Copies, RectTransformTreesCopyTheirLayoutUnderEachParent) {
  EngineConfig cfg;
  cfg.seed = 1;
  cfg.assets = BULWARK_TEST_ASSETS;
  cfg.appFolder = std::filesystem::temp_directory_path() / ("bulwark_copies_" + std::to_string(::getpid()));
  Engine eng(cfg);
  bulwark::registerGameTypes();
  Object* canvas = rectObject("Canvas", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {1080, 1920});
  Object* other = rectObject("Other", canvas, Vec2(0.f), Vec2(0.f), Vec2(0.f), {40, 80}, {300, 200});
  Object* panel = rectObject("Panel", canvas, {0.1f, 0.2f}, {0.9f, 0.4f}, {0.f, 1.f}, {12, -7}, {-20, 30});
  // The anchors cover the whole panel, so the label's size follows the panel's. Its comparison
  // therefore needs the same flag as the panel's.
  Object* label = rectObject("Label", panel, Vec2(0.f), Vec2(1.f), Vec2(0.5f), {3, 4}, {-10, -10});
  label->addComponent<Text>().setText("Hi");

  const struct {
    const char* name;
    Object* parent;
  } cases[] = {{"same parent", canvas}, {"another parent", other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* copy = instantiate(*panel, &c.parent->transform());
    expectSameLayout(panel, copy, c.parent == canvas);
    ASSERT_EQ(copy->transform().childCount(), 1u);
    Object* copiedLabel = &copy->transform().child(0)->object();
    expectSameLayout(label, copiedLabel, c.parent == canvas);
    ASSERT_NE(copiedLabel->getComponent<Text>(), nullptr);
    EXPECT_EQ(copiedLabel->getComponent<Text>()->text(), "Hi");
    // World corners can only agree under the original parent; under Other the same settings give
    // another place and size.
    if (c.parent == canvas) {
      auto a = rectOf(*label)->worldCorners(), b = rectOf(*copiedLabel)->worldCorners();
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(a[i], b[i])) << "corner " << i;
    }
    // A copy of the copy is the same again.
    expectSameLayout(copy, instantiate(*copy, &c.parent->transform()));
  }
  std::filesystem::remove_all(cfg.appFolder);
}

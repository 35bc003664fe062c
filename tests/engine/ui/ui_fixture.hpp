/*
 * Builds a small scene for UI tests and offers helpers that add canvases, rects and images to it.
 * Tests place things in canvas units, step engine_ or query events, and check screen pixels. At
 * this screen size both axes give a scale of 0.5 (540/1080 and 960/1920), so 400 units span 200
 * pixels.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/object.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/ui.hpp"

namespace ui_test {

using namespace engine;
using namespace engine::ui;

// A headless engine at 540 × 960 with one overlay canvas (scaler for 1080 × 1920) and an event system.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerUiTypes();
    EngineConfig cfg;
    cfg.seed = 7;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.width = 540;
    cfg.height = 960;
    engine_ = std::make_unique<Engine>(cfg);
    canvas = makeCanvas("Canvas", 0);
    Object* es = Object::create("EventSystem");
    events = &es->addComponent<EventSystem>();
    es->addComponent<InputModule>();
  }
  // The raw pointers are not reset; the next SetUp points them at new objects, so a test that
  // restarts the engine itself must read them again.
  void TearDown() override { engine_.reset(); }

  Object* makeCanvas(const std::string& name, int sortingOrder, float match = 0.f) {
    Object* o = Object::createWith<RectTransform>(name);
    auto& c = o->addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    auto& s = o->addComponent<CanvasScaler>();
    s.matchWidthOrHeight = match;
    // SetUp runs no frame, so the layout is brought up to date here, once the scaler has its
    // settings.
    c.refreshLayout();
    o->addComponent<GraphicRaycaster>();
    return o;
  }

  // The object must have a RectTransform, as those from makeCanvas and makeRect do.
  static RectTransform& rt(Object* o) { return *rectOf(*o); }

  Object* makeRect(const std::string& name, Object* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
    Object* o = Object::createWith<RectTransform>(name, &parent->transform());
    auto& r = rt(o);
    r.setAnchors(amin, amax);
    r.setPivot(pivot);
    r.setSizeDelta(size);
    r.setAnchoredPosition(pos);
    return o;
  }
  // A centred box with an image.
  Object* box(const std::string& name, Object* parent, Vec2 pos, Vec2 size) {
    Object* o = makeRect(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), pos, size);
    o->addComponent<Image>();
    return o;
  }
  // Screen-pixel bounds (top-left origin) of a rect.
  static Rect screenRect(Object* o) {
    auto c = rt(o).worldCorners();
    // Opposite corners, taken as top-left and bottom-right; they bound the rect only while it is
    // not rotated.
    Vec2 a = worldToScreen(c[1]), b = worldToScreen(c[3]);
    return Rect::fromMinMax(a, b);
  }

  std::unique_ptr<Engine> engine_;
  Object* canvas = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace ui_test

#include <functional>

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

std::vector<std::string> hitNames(EventSystem& es, Vec2 screen) {
  PointerEventData d;
  d.position = screen;
  std::vector<RaycastResult> hits;
  es.raycastAll(d, hits);
  std::vector<std::string> names;
  for (auto& h : hits) {
    names.push_back(h.object->name());
    EXPECT_EQ(h.screenPosition, screen);
  }
  return names;
}

using Names = std::vector<std::string>;

TEST_F(UiTest, RaycastListsTargetsFrontToBackInDrawOrder) {
  // Screen centre (270, 480) is the canvas centre; every box covers it.
  box("Back", canvas, {0, 0}, {400, 400});
  Object* mid = box("Mid", canvas, {0, 0}, {300, 300});
  box("Child", mid, {0, 0}, {100, 100});
  Object* off = box("NoTarget", canvas, {0, 0}, {200, 200});
  off->getComponent<Image>()->setRaycastTarget(false);
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Child", "Mid", "Back"}));
  // Sibling order is draw order: moving Back last puts it in front.
  rt(canvas).child(0)->setAsLastSibling();
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Back", "Child", "Mid"}));
  // Outside Mid but inside Back (400 units = 200 px wide around the centre).
  EXPECT_EQ(hitNames(*events, {270 + 90, 480}), (Names{"Back"}));
}

TEST_F(UiTest, CanvasGroupsAndInactiveObjectsStopHits) {
  Object* panel = box("Panel", canvas, {0, 0}, {400, 400});
  Object* inner = box("Inner", panel, {0, 0}, {200, 200});
  Object* hidden = box("Hidden", canvas, {0, 0}, {100, 100});
  hidden->setActive(false);
  auto& group = panel->addComponent<CanvasGroup>();
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Inner", "Panel"}));
  group.blocksRaycasts = false;
  EXPECT_TRUE(hitNames(*events, {270, 480}).empty());
  group.blocksRaycasts = true;
  // A nested group that ignores its parents' groups wins back what they took.
  auto& innerGroup = inner->addComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  innerGroup.ignoreParentGroups = true;
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Inner"}));
  // Alpha multiplies down the groups and reaches the draw list.
  group.blocksRaycasts = true;
  innerGroup.ignoreParentGroups = false;
  group.alpha = 0.5f;
  innerGroup.alpha = 0.5f;
  DrawList list = buildDrawList();
  ASSERT_EQ(list.itemCount(), 2u);
  EXPECT_FLOAT_EQ(list.layers[0].items[1].color.a, 0.25f);
}

TEST_F(UiTest, CanvasesSortByOrderAndNestedCanvasesCanOverride) {
  box("A.Box", canvas, {0, 0}, {400, 400});
  Object* top = makeCanvas("Top", 5);
  box("Top.Box", top, {0, 0}, {400, 400});
  // A nested canvas inside the low canvas that sorts above both.
  Object* nested = makeRect("Nested", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  auto& nc = nested->addComponent<Canvas>();
  nested->addComponent<Image>();
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Top.Box", "Nested", "A.Box"}));
  nc.overrideSorting = true;
  nc.sortingOrder = 10;
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Nested", "Top.Box", "A.Box"}));
  // Draw layers back to front: order 0, 5, 10.
  DrawList list = buildDrawList();
  ASSERT_EQ(list.layers.size(), 3u);
  EXPECT_EQ(list.layers[0].sortingOrder, 0);
  EXPECT_EQ(list.layers[2].sortingOrder, 10);
  EXPECT_EQ(list.layers[2].items[0].object, nested);
}

TEST_F(UiTest, RectMaskClipsHitsAndDrawing) {
  Object* view = box("View", canvas, {0, 0}, {200, 200});  // 100 px square around the centre
  view->addComponent<RectMask>();
  Object* content = box("Content", view, {0, 0}, {1000, 200});
  (void)content;
  EXPECT_EQ(hitNames(*events, {270 + 45, 480}), (Names{"Content", "View"}));
  EXPECT_TRUE(hitNames(*events, {270 + 150, 480}).empty());
  DrawList list = buildDrawList();
  ASSERT_EQ(list.itemCount(), 2u);
  const DrawItem& item = list.layers[0].items[1];
  EXPECT_TRUE(item.clipped);
  EXPECT_NEAR(item.clip.min.x, 220.f, 1e-3f);
  EXPECT_NEAR(item.clip.size.x, 100.f, 1e-3f);
  EXPECT_NEAR(item.bounds.size.x, 500.f, 1e-3f);
}

// A filtering ray caster derived from the engine's: drops hits not in its allow list.
class FilteringRaycaster : public GraphicRaycaster {
 public:
  std::vector<int> allow;
  void raycast(const PointerEventData& d, std::vector<RaycastResult>& results) override {
    size_t first = results.size();
    GraphicRaycaster::raycast(d, results);
    if (allow.empty()) return;
    std::erase_if(results, [&](const RaycastResult& r) {
      return &r - results.data() >= static_cast<std::ptrdiff_t>(first) &&
             std::find(allow.begin(), allow.end(), r.object->instanceId()) == allow.end();
    });
  }
};

TEST_F(UiTest, DerivedRaycasterFiltersResults) {
  canvas->removeComponent(*canvas->getComponent<GraphicRaycaster>());
  engine_->runFrame();
  auto& filter = canvas->addComponent<FilteringRaycaster>();
  box("Back", canvas, {0, 0}, {400, 400});
  Object* front = box("Front", canvas, {0, 0}, {200, 200});
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Front", "Back"}));
  filter.allow = {front->instanceId()};
  EXPECT_EQ(hitNames(*events, {270, 480}), (Names{"Front"}));
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

TEST_F(UiTest, RotatedRectsHitAndDrawByTheirCorners) {
  Object* bar = box("Bar", canvas, {0, 0}, {400, 40});  // 200 × 20 px around the centre
  rt(bar).setLocalEulerAngles({0, 0, 90});              // now 20 × 200 px
  EXPECT_EQ(hitNames(*events, {270, 480 + 90}), (Names{"Bar"}));
  EXPECT_TRUE(hitNames(*events, {270 + 90, 480}).empty());
  DrawList list = buildDrawList();
  ASSERT_EQ(list.itemCount(), 1u);
  const DrawItem& item = list.layers[0].items[0];
  EXPECT_NEAR(item.bounds.size.x, 20.f, 1e-3f);
  EXPECT_NEAR(item.bounds.size.y, 200.f, 1e-3f);
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// A rect's canvas, graphic, canvas group and mask are the live ones at the end of each change: a
// component added in the frame the old one is removed takes over, in either order.
TEST_F(UiTest, UiComponentsHandOverWithinOneFrame) {
  struct Case {
    const char* name;
    std::function<void(Object*)> change;
    Names hits;  // at the screen centre after the frame
  };
  const Case cases[] = {
      {"image removed, then a new one added",
       [](Object* o) {
         o->removeComponent(*o->getComponent<Image>());
         o->addComponent<Image>();
       },
       {"Popup", "Backdrop"}},
      {"image added, then the old one removed",
       [](Object* o) {
         Image* old = o->getComponent<Image>();
         o->addComponent<Image>();
         o->removeComponent(*old);
       },
       {"Popup", "Backdrop"}},
      {"canvas removed, then a new one added (unfocus, focus)",
       [](Object* o) {
         o->removeComponent(*o->getComponent<Canvas>());
         auto& c = o->addComponent<Canvas>();
         c.overrideSorting = true;
         c.sortingOrder = 10;
       },
       {"Popup", "Backdrop"}},
      {"canvas added, then the old one removed",
       [](Object* o) {
         Canvas* old = o->getComponent<Canvas>();
         auto& c = o->addComponent<Canvas>();
         c.overrideSorting = true;
         c.sortingOrder = 10;
         o->removeComponent(*old);
       },
       {"Popup", "Backdrop"}},
      {"canvas group replaced by one that lets hits through",
       [](Object* o) {
         CanvasGroup* old = o->getComponent<CanvasGroup>();
         o->addComponent<CanvasGroup>().blocksRaycasts = false;
         o->removeComponent(*old);
       },
       {"Backdrop"}},
      {"deactivated and activated again", [](Object* o) {
         o->setActive(false);
         o->setActive(true);
       },
       {"Popup", "Backdrop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The pop-up comes first among its siblings but sorts in front through its own canvas.
    Object* popup = box("Popup", canvas, {0, 0}, {300, 300});
    auto& own = popup->addComponent<Canvas>();
    own.overrideSorting = true;
    own.sortingOrder = 10;
    popup->addComponent<CanvasGroup>();
    popup->addComponent<RectMask>();
    box("Backdrop", canvas, {0, 0}, {1080, 1920});
    ASSERT_EQ(hitNames(*events, {270, 480}), (Names{"Popup", "Backdrop"}));
    c.change(popup);
    engine_->runFrame();
    EXPECT_EQ(hitNames(*events, {270, 480}), c.hits);
    RectTransform& r = rt(popup);
    EXPECT_EQ(r.graphic(), popup->getComponent<Image>());
    EXPECT_EQ(r.canvas(), popup->getComponent<Canvas>());
    EXPECT_EQ(r.canvasGroup(), popup->getComponent<CanvasGroup>());
    EXPECT_EQ(r.mask(), popup->getComponent<RectMask>());
    EXPECT_TRUE(r.graphic() && r.canvas() && r.canvasGroup() && r.mask());
  }
}

}  // namespace
}  // namespace ui_test

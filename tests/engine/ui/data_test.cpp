/*
 * Checks UI built from asset files and by hand: templates, click entries that name a component and
 * an operation as text, scroll views, draw order and pointer hits. Tests instantiate a template or
 * place rects under the fixture's canvas, then press buttons, feed pointer input or ask the event
 * system directly. Entries take effect within the press or invoke call, while pointer input and
 * destroys are followed by an engine frame before the result is checked. Warnings and errors are
 * read from a LogCapture made just before the call under test.
 */
#include <functional>
#include <fstream>

#include "engine/core/assets.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

TEST_F(UiTest, TemplateBuildsAWiredPanel) {
  Object* panel = instantiate("ui/SamplePanel", &canvas->transform());
  ASSERT_TRUE(panel);
  auto* button = panel->getComponentInChildren<Button>();
  ASSERT_TRUE(button);
  auto* label = panel->transform().find("Label");
  ASSERT_TRUE(label);
  auto* text = label->object().getComponent<Text>();
  auto* fill = panel->transform().find("Bar/Fill")->object().getComponent<Image>();
  EXPECT_EQ(rectOf(*panel)->anchorMin(), Vec2(0.f));
  EXPECT_EQ(rectOf(*panel)->rect().size, Vec2(1000, 1000));
  // The editor-wired click sets the label's text and the fill through the registry's operations.
  button->press();
  // The test adds no listener of its own, so this text can only come from the entries in the file.
  EXPECT_EQ(text->text(), "Pressed");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
  // Explicit navigation targets and scroll references are bound.
  EXPECT_EQ(button->navigation.mode, NavigationMode::Explicit);
  auto* scroll = panel->getComponentInChildren<ScrollRect>();
  ASSERT_TRUE(scroll);
  EXPECT_TRUE(scroll->contentRect());
}

// "stretch": true covers the parent exactly; a size delta in the file is the difference from it.
TEST_F(UiTest, StretchedRectsFromFiles) {
  struct Case {
    const char* child;
    Vec2 size;
  };
  // Plain has the parent's own size, 600 by 40. Inset is 60 narrower and 10 lower, which is a size
  // delta of (-60, -10). Offset keeps the full size, and Default shows the size a rect gets
  // without stretching.
  const Case cases[] = {{"Plain", {600, 40}}, {"Inset", {540, 30}}, {"Offset", {600, 40}}, {"Default", {100, 100}}};
  Object* parent = instantiate("ui/test/StretchRects", &canvas->transform());
  ASSERT_TRUE(parent);
  for (const auto& c : cases) {
    Transform* t = parent->transform().find(c.child);
    ASSERT_TRUE(t) << c.child;
    EXPECT_EQ(rectOf(t)->rect().size, c.size) << c.child;
  }
  // The shipped bar's fill fills its frame.
  Object* panel = instantiate("ui/SamplePanel", &canvas->transform());
  EXPECT_EQ(rectOf(panel->transform().find("Bar/Fill"))->rect().size, Vec2(600, 40));
}

TEST_F(UiTest, EventEntryWithAMissingTargetWarns) {
  Object* o = box("B", canvas, {0, 0}, {100, 100});
  auto& b = o->addComponent<Button>();
  Object* target = box("T", canvas, {0, 0}, {10, 10});
  b.onClick.entries.push_back({target, {}, false, "Image", "setFillAmount", 0.3f});
  // Names an operation that does not exist; the entry before it must still take effect.
  b.onClick.entries.push_back({target, {}, false, "", "noSuchOp", {}});
  LogCapture capture;
  b.press();
  EXPECT_FLOAT_EQ(target->getComponent<Image>()->fillAmount(), 0.3f);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "noSuchOp"));
  target->destroy();
  // The target is freed at the end of a frame, so the next press finds an entry whose target is
  // gone.
  engine_->runFrame();
  // Drops the messages of the first press, so the check below sees only the second.
  capture.clear();
  b.press();
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "missing or destroyed"));
}

// Entries carry no argument, an integer, a float, a text or a boolean; a wrong kind is refused.
TEST_F(UiTest, EventEntriesPassEachArgumentKind) {
  struct Case {
    const char* component;
    const char* op;
    OpArg arg;
    bool handled;
    std::function<bool(Object* target)> effect;
  };
  auto text = [](Object* t) { return t->getComponent<Text>(); };
  // The last two rows are refusals: setActive gets the integer 1 instead of a boolean, and setText
  // gets a number instead of a text. Their effect checks that the target kept its old state. The
  // Selectable row reaches the Button, so an entry may name a component by its base type.
  const Case cases[] = {
      {"Button", "press", {}, true, [](Object*) { return true; }},
      {"Text", "setMaxVisibleCharacters", 3, true, [&](Object* t) { return text(t)->maxVisibleCharacters() == 3; }},
      {"CanvasGroup", "setAlpha", 0.25f, true, [](Object* t) { return t->getComponent<CanvasGroup>()->alpha == 0.25f; }},
      {"Text", "setText", std::string("Hi"), true, [&](Object* t) { return text(t)->text() == "Hi"; }},
      {"Selectable", "setInteractable", false, true,
       [](Object* t) { return !t->getComponent<Button>()->interactable(); }},
      {"", "setActive", false, true, [](Object* t) { return !t->activeSelf(); }},
      {"", "setActive", 1, false, [](Object* t) { return t->activeSelf(); }},
      {"Text", "setText", 5, false, [&](Object* t) { return text(t)->text() == "Start"; }},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh target, since one left inactive or not interactable would affect the
    // next.
    Object* target = makeRect("Target", canvas, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {100, 100});
    target->addComponent<Text>().setText("Start");
    target->addComponent<CanvasGroup>();
    target->addComponent<Button>();
    UiEventEntry entry;
    entry.target = target;
    entry.component = c.component;
    entry.operation = c.op;
    entry.argument = c.arg;
    LogCapture capture;
    EXPECT_EQ(invokeEntry(entry), c.handled) << c.op;
    // Holds both ways: a handled entry logs no warning or error, and a refused one logs at least
    // one.
    EXPECT_EQ(capture.count(LogLevel::Warning) + capture.count(LogLevel::Error) == 0, c.handled) << c.op;
    EXPECT_TRUE(c.effect(target)) << c.op;
    target->destroy();
    engine_->runFrame();
  }
  // A bad entry does not stop the entries after it, nor the listeners.
  Object* label = makeRect("Label", canvas, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {100, 100});
  label->addComponent<Text>();
  UiEvent event;
  // The wrong argument kind gives the single error expected below.
  event.entries.push_back({label, {}, false, "Text", "setText", 5});
  event.entries.push_back({label, {}, false, "Text", "setText", std::string("After")});
  int heard = 0;
  event.addListener([&] { ++heard; });
  LogCapture capture;
  event.invoke();
  EXPECT_EQ(capture.count(LogLevel::Error), 1u);
  EXPECT_EQ(label->getComponent<Text>()->text(), "After");
  EXPECT_EQ(heard, 1);
}

TEST_F(UiTest, ScrollViewNormalisedPositionsAndElasticReturn) {
  Object* view = makeRect("View", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  view->addComponent<Image>();
  view->addComponent<RectMask>();
  // Anchored and pivoted at the view's top edge, so y = 0 shows the top and a larger y moves the
  // content up.
  Object* content = makeRect("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
  auto& scroll = view->addComponent<ScrollRect>();
  scroll.content = content;
  scroll.horizontal = false;
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.f, 1e-4f);  // top
  scroll.setVerticalNormalizedPosition(0.f);
  // The content is 1200 high and the view 400, so 800 is hidden: position 0 (the bottom) is y =
  // 800, and 0.5 is y = 400.
  EXPECT_NEAR(rectOf(*content)->anchoredPosition().y, 800.f, 1e-3f);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.f, 1e-4f);
  scroll.setVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(rectOf(*content)->anchoredPosition().y, 400.f, 1e-3f);
  // Pulled past the top, the elastic edge brings it back over a few frames.
  rectOf(*content)->setAnchoredPosition({0, -200});
  // At y = -200 there is a gap of 200 above the content, and the offset is the move that closes
  // it.
  EXPECT_NEAR(scroll.calculateOffset(Vec2(0.f)).y, 200.f, 1e-3f);
  engine_->runFrames(120);
  EXPECT_NEAR(rectOf(*content)->anchoredPosition().y, 0.f, 0.5f);
  // Content no larger than the view gives 0, not a division by zero.
  rectOf(*content)->setSizeDelta({0, 100});
  rectOf(*content)->setAnchoredPosition({0, 0});
  EXPECT_EQ(scroll.verticalNormalizedPosition(), 0.f);
}

TEST_F(UiTest, DragScrollsTheContentThroughTheEventSystem) {
  Object* view = makeRect("View", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  // The content has no graphic of its own, so this image is what the pointer hits to start the
  // drag.
  view->addComponent<Image>();
  Object* content = makeRect("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
  auto& scroll = view->addComponent<ScrollRect>();
  scroll.content = content;
  scroll.inertia = false;
  Input::feedPointerDown(0, {270, 480});
  // Runs a frame between the press and the move, so the drag starts from the pressed position.
  engine_->runFrame();
  Input::feedPointerMove(0, {270, 430});  // up by 50 px = 100 canvas units
  engine_->runFrame();
  EXPECT_NEAR(rectOf(*content)->anchoredPosition().y, 100.f, 1e-3f);
  Input::feedPointerUp(0, {270, 430});
  engine_->runFrame();
  EXPECT_FALSE(scroll.dragging());
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

TEST_F(UiTest, CameraCanvasDrawsWithItsCameraBeforeOverlays) {
  Object* camCanvas = instantiate("ui/CameraCanvas");
  Object* overlay = instantiate("ui/Canvas");
  ASSERT_TRUE(camCanvas->getComponent<Canvas>()->drawingCamera());
  box("InCamera", camCanvas, {0, 0}, {300, 300});
  box("InOverlay", overlay, {0, 0}, {100, 100});
  box("InFirst", canvas, {0, 0}, {200, 200});
  // The boxes were added in the order camera, overlay, first, which is not the order expected
  // below, so the layers cannot simply follow creation.
  DrawList list = buildDrawList();
  ASSERT_EQ(list.layers.size(), 3u);
  EXPECT_NE(list.layers[0].camera, nullptr);
  EXPECT_FLOAT_EQ(list.layers[0].cameraDepth, 10.f);
  EXPECT_EQ(list.layers[0].items[0].object->name(), "InCamera");
  EXPECT_EQ(list.layers[1].camera, nullptr);
  // Overlays of equal sorting order keep the order they were enabled in.
  EXPECT_EQ(list.layers[1].items[0].object->name(), "InFirst");
  EXPECT_EQ(list.layers[2].items[0].object->name(), "InOverlay");
  PointerEventData d;
  d.position = {270, 480};
  std::vector<RaycastResult> hits;
  events->raycastAll(d, hits);
  // All three boxes cover the centre of the screen. Hits come topmost first, the reverse of the
  // draw order.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object->name(), "InOverlay");
  EXPECT_EQ(hits[2].object->name(), "InCamera");
  // The template's scaler (match 0.5) gives the same scale at 540 × 960.
  EXPECT_FLOAT_EQ(overlay->getComponent<Canvas>()->scaleFactor(), 0.5f);
}

TEST_F(UiTest, HitsFollowActivationAndDestruction) {
  Object* group = makeRect("Group", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});  // no components
  Object* a = box("A", group, {0, 0}, {200, 200});
  // Counts hits at the screen centre. The group has no graphic, so a count of 1 means A alone.
  auto count = [&] {
    PointerEventData d;
    d.position = {270, 480};
    std::vector<RaycastResult> hits;
    events->raycastAll(d, hits);
    return hits.size();
  };
  EXPECT_EQ(count(), 1u);
  group->setActive(false);
  EXPECT_EQ(count(), 0u);
  group->setActive(true);
  EXPECT_EQ(count(), 1u);
  rectOf(*a)->setAnchoredPosition({400, 0});  // moved away: cached bounds must notice
  EXPECT_EQ(count(), 0u);
  // Moving the parent through the plain transform interface brings it back under the point.
  Transform& g = group->transform();
  // Shifting the parent by -400 cancels A's own +400. A's rect is not touched, so its cached
  // bounds must also follow its parent.
  g.setLocalPosition(g.localPosition() - Vec3(400, 0, 0));
  EXPECT_EQ(count(), 1u);
  a->destroy();
  // The destroy completes within this frame, so the count after it must no longer find A.
  engine_->runFrame();
  EXPECT_EQ(count(), 0u);
  Object* eventSystem = instantiate("ui/EventSystem");
  EXPECT_TRUE(eventSystem->getComponent<InputModule>());
  EXPECT_EQ(EventSystem::current(), eventSystem->getComponent<EventSystem>());
}

}  // namespace
}  // namespace ui_test

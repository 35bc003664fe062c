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
  EXPECT_EQ(text->text(), "Pressed");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
  // Explicit navigation targets and scroll references are bound.
  EXPECT_EQ(button->navigation.mode, NavigationMode::Explicit);
  auto* scroll = panel->getComponentInChildren<ScrollRect>();
  ASSERT_TRUE(scroll);
  EXPECT_TRUE(scroll->contentRect());
}

TEST_F(UiTest, EventEntryWithAMissingTargetWarns) {
  Object* o = box("B", canvas, {0, 0}, {100, 100});
  auto& b = o->addComponent<Button>();
  Object* target = box("T", canvas, {0, 0}, {10, 10});
  b.onClick.entries.push_back({target, {}, false, "Image", "setFillAmount", 0.3f});
  b.onClick.entries.push_back({target, {}, false, "", "noSuchOp", {}});
  LogCapture capture;
  b.press();
  EXPECT_FLOAT_EQ(target->getComponent<Image>()->fillAmount(), 0.3f);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "noSuchOp"));
  target->destroy();
  engine_->runFrame();
  capture.clear();
  b.press();
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "missing or destroyed"));
}

TEST_F(UiTest, ScrollViewNormalisedPositionsAndElasticReturn) {
  Object* view = makeRect("View", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  view->addComponent<Image>();
  view->addComponent<RectMask>();
  Object* content = makeRect("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
  auto& scroll = view->addComponent<ScrollRect>();
  scroll.content = content;
  scroll.horizontal = false;
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.f, 1e-4f);  // top
  scroll.setVerticalNormalizedPosition(0.f);
  EXPECT_NEAR(rectOf(*content)->anchoredPosition().y, 800.f, 1e-3f);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.f, 1e-4f);
  scroll.setVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(rectOf(*content)->anchoredPosition().y, 400.f, 1e-3f);
  // Pulled past the top, the elastic edge brings it back over a few frames.
  rectOf(*content)->setAnchoredPosition({0, -200});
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
  view->addComponent<Image>();
  Object* content = makeRect("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
  auto& scroll = view->addComponent<ScrollRect>();
  scroll.content = content;
  scroll.inertia = false;
  Input::feedPointerDown(0, {270, 480});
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

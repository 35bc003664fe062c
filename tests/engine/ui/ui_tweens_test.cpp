#include "tween/ui/ui_tweens.hpp"

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

class UiTweenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    tween::install();
  }
};

TEST_F(UiTweenTest, FillAmountEndIsClampedAndKillableByTheImage) {
  Object* o = box("Bar", canvas, {0, 0}, {400, 40});
  auto* img = o->getComponent<Image>();
  img->setFillAmount(0.5f);
  tween::fillAmount(*img, 1.7f, 0.1f);
  engine_->runFrames(10);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1.f);
  tween::fillAmount(*img, -0.2f, 1.f);
  engine_->runFrames(2);
  EXPECT_TRUE(tween::isTweening(img));
  EXPECT_EQ(tween::kill(img), 1);
  float stopped = img->fillAmount();
  engine_->runFrames(5);
  EXPECT_EQ(img->fillAmount(), stopped);
  tween::fillAmount(*img, -0.2f, 0.1f);
  engine_->runFrames(10);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.f);
}

TEST_F(UiTweenTest, TypeWriterRevealsCharactersAndKeepsTheText) {
  Object* o = box("Label", canvas, {0, 0}, {400, 100});
  auto& text = o->addComponent<Text>();
  text.setText("<b>ab</b>cd");  // four visible characters
  tween::typeWriter(text, 4.f / 60.f);
  EXPECT_EQ(text.visibleCharacterCount(), 0);
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) {
    engine_->runFrame();
    counts.push_back(text.visibleCharacterCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 4}));  // one character per frame
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_EQ(text.text(), "<b>ab</b>cd");
  EXPECT_EQ(text.maxVisibleCharacters(), -1);
}

TEST_F(UiTweenTest, LayoutAlphaAndScrollHelpersReachTheirEnds) {
  Object* o = box("Panel", canvas, {0, 0}, {100, 100});
  auto& group = o->addComponent<CanvasGroup>();
  auto* img = o->getComponent<Image>();
  tween::anchorPos(rt(o), {50, -20}, 0.1f);
  tween::sizeDeltaX(rt(o), 300.f, 0.1f);
  tween::pivotY(rt(o), 1.f, 0.1f);
  tween::fade(group, 0.f, 0.1f);
  tween::color(*img, Color(1, 0, 0, 0.5f), 0.1f);
  engine_->runFrames(10);
  EXPECT_EQ(rt(o).anchoredPosition(), Vec2(50, -20));
  EXPECT_EQ(rt(o).sizeDelta(), Vec2(300, 100));
  EXPECT_EQ(rt(o).pivot(), Vec2(0.5f, 1.f));
  EXPECT_FLOAT_EQ(group.alpha, 0.f);
  EXPECT_EQ(img->color, Color(1, 0, 0, 0.5f));
  // Destroying the object stops its tweens without touching it.
  RectTransform* r = &rt(o);
  tween::anchorPosX(*r, 500.f, 1.f);
  engine_->runFrame();
  EXPECT_TRUE(tween::isTweening(r));
  o->destroy();
  engine_->runFrames(3);
  EXPECT_FALSE(tween::isTweening(r));
}

}  // namespace
}  // namespace ui_test

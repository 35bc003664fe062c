/*
 * Runs the UI tween helpers against live components: a test starts a tween, steps the engine and
 * reads the property back. Durations are in seconds and a frame lasts 1/60 s, so 0.1 s takes about
 * 6 frames and runFrames(10) goes past the end. Tweens are looked up and killed by the address of
 * the component they drive.
 */
#include <functional>
#include <vector>

#include "tween/ui/ui_tweens.hpp"

#include "ui_fixture.hpp"

namespace ui_test {
namespace {

class UiTweenTest : public UiTest {
 protected:
  // The base comes first so that install() runs with the engine in place, again for each test
  // because each has its own engine.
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
  // One second is about 60 frames, so this tween is still under way after two and there is
  // something to kill.
  tween::fillAmount(*img, -0.2f, 1.f);
  engine_->runFrames(2);
  EXPECT_TRUE(tween::isTweening(img));
  // The count is 1, not 2: the first tween on this image has ended and is no longer counted.
  EXPECT_EQ(tween::kill(img), 1);
  float stopped = img->fillAmount();
  engine_->runFrames(5);
  // Compared exactly, because after the kill nothing may write the fill any more.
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
  // The text is hidden as soon as the tween starts, before any frame has run.
  EXPECT_EQ(text.visibleCharacterCount(), 0);
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) {
    engine_->runFrame();
    counts.push_back(text.visibleCharacterCount());
  }
  // Four characters in 4/60 s make one per frame; the fifth frame shows that the count stays at 4
  // after the end.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 4}));  // one character per frame
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_EQ(text.text(), "<b>ab</b>cd");
  // At the end the limit is lifted (-1) rather than left at 4.
  EXPECT_EQ(text.maxVisibleCharacters(), -1);
}

// Every helper drives its own property (and axis) to the end value and leaves the others alone.
TEST_F(UiTweenTest, EachHelperReachesItsEndOnItsOwnProperty) {
  using Values = std::vector<float>;
  struct Parts {
    RectTransform* rect;
    CanvasGroup* group;
    Image* image;
    Text* text;
    ScrollRect* scroll;
  };
  // Turns a getter into a reader of both axes, so a helper for one axis is also checked for
  // leaving the other alone. The getter is captured by value because the reader outlives this
  // call.
  auto layout = [](Vec2 (RectTransform::*get)() const) {
    return [get](const Parts& p) {
      Vec2 v = (p.rect->*get)();
      return Values{v.x, v.y};
    };
  };
  auto pos = layout(&RectTransform::anchoredPosition);
  auto piv = layout(&RectTransform::pivot);
  auto size = layout(&RectTransform::sizeDelta);
  auto rgba = [](const Color& c) { return Values{c.r, c.g, c.b, c.a}; };
  auto scrollPos = [](const Parts& p) {
    return Values{p.scroll->horizontalNormalizedPosition(), p.scroll->verticalNormalizedPosition()};
  };
  struct Case {
    const char* name;
    std::function<void(const Parts&)> start;
    std::function<Values(const Parts&)> read;
    Values expected;
  };
  const float d = 0.1f;
  // Expected values mix the tween's end with the start values set in the loop below: position (0,
  // 0), pivot (0.5, 0.5), size (100, 100), scroll (0, 1). So anchorPosX to 30 expects {30, 0}, and
  // a vertical scroll to 0.25 expects {0, 0.25}.
  const Case cases[] = {
      {"anchorPos", [&](const Parts& p) { tween::anchorPos(*p.rect, {50, -20}, d); }, pos, {50, -20}},
      {"anchorPosX", [&](const Parts& p) { tween::anchorPosX(*p.rect, 30, d); }, pos, {30, 0}},
      {"anchorPosY", [&](const Parts& p) { tween::anchorPosY(*p.rect, -40, d); }, pos, {0, -40}},
      {"pivot", [&](const Parts& p) { tween::pivot(*p.rect, {0, 1}, d); }, piv, {0, 1}},
      {"pivotX", [&](const Parts& p) { tween::pivotX(*p.rect, 0.25f, d); }, piv, {0.25f, 0.5f}},
      {"pivotY", [&](const Parts& p) { tween::pivotY(*p.rect, 1, d); }, piv, {0.5f, 1}},
      {"sizeDelta", [&](const Parts& p) { tween::sizeDelta(*p.rect, {300, 200}, d); }, size, {300, 200}},
      {"sizeDeltaX", [&](const Parts& p) { tween::sizeDeltaX(*p.rect, 300, d); }, size, {300, 100}},
      {"sizeDeltaY", [&](const Parts& p) { tween::sizeDeltaY(*p.rect, 250, d); }, size, {100, 250}},
      {"fade group", [&](const Parts& p) { tween::fade(*p.group, 0, d); },
       [](const Parts& p) { return Values{p.group->alpha}; }, {0}},
      {"fade image", [&](const Parts& p) { tween::fade(*p.image, 0.25f, d); },
       [&](const Parts& p) { return rgba(p.image->color); }, {1, 1, 1, 0.25f}},
      {"fade text", [&](const Parts& p) { tween::fade(*p.text, 0.5f, d); },
       [&](const Parts& p) { return rgba(p.text->color); }, {0, 0, 0, 0.5f}},
      {"colour", [&](const Parts& p) { tween::color(*p.image, Color(1, 0, 0, 0.5f), d); },
       [&](const Parts& p) { return rgba(p.image->color); }, {1, 0, 0, 0.5f}},
      {"horizontal scroll", [&](const Parts& p) { tween::horizontalNormalizedPos(*p.scroll, 1, d); }, scrollPos,
       {1, 1}},
      {"vertical scroll", [&](const Parts& p) { tween::verticalNormalizedPos(*p.scroll, 0.25f, d); }, scrollPos,
       {0, 0.25f}},
      {"both scrolls", [&](const Parts& p) { tween::normalizedPos(*p.scroll, {0.5f, 0.5f}, d); }, scrollPos,
       {0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    Object* o = box(c.name, canvas, {0, 0}, {100, 100});
    Object* label = makeRect("Label", o, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {100, 100});
    Parts p{&rt(o), &o->addComponent<CanvasGroup>(), o->getComponent<Image>(), &label->addComponent<Text>(),
            nullptr};
    // Opaque black gives the text fade a known start: only alpha may move, from 1 to 0.5.
    p.text->color = Color(0, 0, 0, 1);
    Object* view = makeRect("View", o, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 0}, {400, 400});
    // Content of 1200 units in a view of 400 leaves 800 to scroll on each axis, so the normalized
    // positions have a range to move through.
    Object* content = makeRect("Content", view, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1200, 1200});
    p.scroll = &view->addComponent<ScrollRect>();
    p.scroll->content = content;
    // Starts at 0 across and 1 down the other axis, so neither scroll helper begins at its end
    // value.
    p.scroll->setNormalizedPosition({0, 1});
    c.start(p);
    engine_->runFrames(10);
    Values got = c.read(p);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << c.name << " [" << i << "]";
    // Removes the case's objects, and runs a frame, before the next case builds its own.
    o->destroy();
    engine_->runFrame();
  }
}

TEST_F(UiTweenTest, DestroyingTheObjectStopsItsTweens) {
  Object* o = box("Panel", canvas, {0, 0}, {100, 100});
  RectTransform* r = &rt(o);
  // Lasts about 60 frames while the test runs four, so the tween cannot have ended by itself when
  // the last check finds it gone.
  tween::anchorPosX(*r, 500.f, 1.f);
  engine_->runFrame();
  EXPECT_TRUE(tween::isTweening(r));
  o->destroy();
  engine_->runFrames(3);
  // Here r is only a key for the lookup; the test does not read through it once the object is
  // destroyed.
  EXPECT_FALSE(tween::isTweening(r));
}

}  // namespace
}  // namespace ui_test

// Buttons, toggles with their group, sliders, and the click and value streams.
#include <cmath>

#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_slider.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::selectables;
using namespace simple_ui::extensions;

// Calls pointer, submit and move handlers directly on controls built under the test canvas, then
// checks their state, their event listeners and the streams made from those events. Toggles are
// tied to a group by setGroup, wherever they sit in the hierarchy, and the group switches members
// on or off to keep one lit. Sliders limit and round a value, then pass it to a fill rect through
// its fill amount or its anchors. Where a test destroys an object, it runs a frame before checking
// the effects.
class ControlsTest : public SuiTest {
 protected:
  template <class T>
  T& control(const std::string& name, Vec2 pos = {0, 0}, Vec2 size = {100, 100}) {
    return box(name, canvas, pos, size)->addComponent<T>();
  }
  PointerEventData pointer(PointerButton b = PointerButton::Left) {
    PointerEventData e;
    e.eventSystem = events;
    e.button = b;
    return e;
  }
};

TEST_F(ControlsTest, ButtonClickAndSubmitAndTheClickStream) {
  auto& b = control<CustomButton>("B");
  int clicks = 0, streamed = 0;
  b.onClick().addListener([&] { ++clicks; });
  auto sub = CustomUIComponentExtensions::OnClickAsObservable(b).subscribe([&] { ++streamed; });
  EXPECT_EQ(streamed, 0);  // nothing on subscription
  auto left = pointer(), right = pointer(PointerButton::Right);
  b.onPointerClick(left);
  b.onPointerClick(right);  // only the primary button clicks
  BaseEventData submit;
  b.onSubmit(submit);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(streamed, 2);
  // Submit shows the pressed tint for the fade duration, then the current state again.
  Color pressed = b.colors.pressedColor;
  EXPECT_EQ(b.getComponent<Image>()->tintTarget(), pressed);
  // The pressed tint is put back while frames run, so the engine has to advance before the tint is
  // looked at again.
  engine_->runFrames(10);
  EXPECT_EQ(b.getComponent<Image>()->tintTarget(), b.colors.normalColor);
  // A control that is not interactable ignores both click and submit, so the count stays at 2.
  b.setInteractable(false);
  b.onPointerClick(left);
  b.onSubmit(submit);
  EXPECT_EQ(clicks, 2);
  // Disposing cuts off the stream only: the next click takes the listener's count to 3 while the
  // stream's stays at 2.
  sub.dispose();
  b.setInteractable(true);
  b.onPointerClick(left);
  EXPECT_EQ(streamed, 2);
  EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, ClickStreamEndsWithItsButton) {
  auto& b = control<CustomButton>("B");
  int streamed = 0;
  auto sub = CustomUIComponentExtensions::OnClickAsObservable(b).subscribe([&] { ++streamed; });
  b.object().destroy();
  // Destruction is completed by running a frame, so the dispose below meets a button that no
  // longer exists.
  engine_->runFrame();
  sub.dispose();  // safe after the button is gone
  EXPECT_TRUE(sub.isDisposed());
}

TEST_F(ControlsTest, ToggleValueStreamStartsWithTheCurrentValue) {
  auto& t = control<CustomToggle>("T");
  t.setIsOn(true);
  std::vector<bool> seen;
  auto sub = CustomUIComponentExtensions::OnValueChangedAsObservable(t).subscribe([&](bool v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  auto left = pointer();
  t.onPointerClick(left);
  t.SetIsOnWithoutNotify(true);  // no event
  BaseEventData submit;
  t.onSubmit(submit);
  // The second false proves the silent write: the click turned true to false, SetIsOnWithoutNotify
  // put it back to true unseen, and the submit flipped it to false again.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(t.isOn());
  sub.dispose();
}

TEST_F(ControlsTest, ToggleGroupKeepsOneOn) {
  Object* g = Object::createWith<RectTransform>("Group", &canvas->transform());
  auto& group = g->addComponent<CustomToggleGroup>();
  std::vector<CustomToggle*> t;
  for (int i = 0; i < 3; ++i) {
    auto& toggle = control<CustomToggle>(tagged("T", i));
    toggle.setGroup(&group);
    toggle.setGroup(&group);  // a member once
    t.push_back(&toggle);
  }
  EXPECT_EQ(group.Toggles().size(), 3u);
  group.EnsureValidState();  // no switch-off, none on: the first goes on
  EXPECT_TRUE(t[0]->isOn());
  t[2]->setIsOn(true);
  EXPECT_EQ(group.ActiveToggles(), (std::vector<CustomToggle*>{t[2]}));
  t[2]->setIsOn(false);  // the last one on cannot be switched off
  EXPECT_TRUE(t[2]->isOn());
  // Turning everything off through the group gets past the rule that refused t[2] above, and
  // leaves allowSwitchOff as it was.
  group.SetAllTogglesOff();
  EXPECT_FALSE(group.AnyTogglesOn());
  EXPECT_FALSE(group.allowSwitchOff());
  EXPECT_EQ(group.GetFirstActiveToggle(), nullptr);
  auto& stranger = control<CustomToggle>("Stranger");
  try {
    group.NotifyToggleOn(&stranger);
    ADD_FAILURE() << "accepted a stranger";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "Toggle Stranger is not part of ToggleGroup Group");
  }
  // Disabling a member leaves the group; enabling re-joins without touching its group field.
  t[1]->object().setActive(false);
  EXPECT_EQ(group.Toggles().size(), 2u);
  EXPECT_EQ(t[1]->group(), &group);
  t[1]->object().setActive(true);
  EXPECT_EQ(group.Toggles().size(), 3u);
}

TEST_F(ControlsTest, ToggleGroupTurnsItsFirstToggleOnWhenEnabled) {
  Object* g = Object::createWith<RectTransform>("Group", &canvas->transform());
  auto& group = g->addComponent<CustomToggleGroup>();
  auto& a = control<CustomToggle>("A");
  auto& b = control<CustomToggle>("B");
  a.setGroup(&group);
  b.setGroup(&group);
  // Both toggles are off and neither is a child of the group, so it is the group's own switch from
  // off to on that triggers the choice. The first to join wins.
  g->setActive(false);
  g->setActive(true);
  EXPECT_TRUE(a.isOn());
  EXPECT_FALSE(b.isOn());
}

TEST_F(ControlsTest, DestroyingTheToggleThatIsOnHandsTheGroupToTheFirstLeft) {
  Object* g = Object::createWith<RectTransform>("Group", &canvas->transform());
  auto& group = g->addComponent<CustomToggleGroup>();
  std::vector<CustomToggle*> t;
  for (int i = 0; i < 3; ++i) {
    auto& toggle = Object::createWith<RectTransform>(tagged("T", i), &g->transform())->addComponent<CustomToggle>();
    toggle.setGroup(&group);
    t.push_back(&toggle);
  }
  // t[2] has to be the one that is on: losing it leaves none on, and the group then turns on t[0],
  // the first remaining member.
  t[2]->setIsOn(true);
  t[2]->object().destroy();
  engine_->runFrame();
  EXPECT_EQ(group.Toggles().size(), 2u);
  EXPECT_EQ(group.ActiveToggles(), (std::vector<CustomToggle*>{t[0]}));
  // The group and its members going together leave nothing behind to call.
  g->destroy();
  engine_->runFrame();
  EXPECT_EQ(canvas->transform().childCount(), 0u);
}

TEST_F(ControlsTest, SliderValueArithmetic) {
  struct Case {
    float min, max;
    bool whole;
    float input;
    float value, normalized;
  };
  const Case cases[] = {
      {0, 10, true, 2.5f, 2, 0.2f},   // halves to even
      {0, 10, true, 3.5f, 4, 0.4f},
      {0, 1, false, 1.7f, 1, 1},      // clamped
      {-1, 1, false, -5, -1, 0},
      {0, 1, false, 0.25f, 0.25f, 0.25f},
      {2, 2, false, 7, 2, 0},         // min and max alike: normalised 0
  };
  auto& s = control<CustomSlider>("S");
  for (const auto& c : cases) {
    // One slider serves all cases, so rounding is switched off before the new limits go in and
    // only set again once both are in place.
    s.setWholeNumbers(false);
    s.setMinValue(c.min);
    s.setMaxValue(c.max);
    s.setWholeNumbers(c.whole);
    // The stored value is limited and, if asked, rounded; the normalised one is (value - min) /
    // (max - min). 2.5 becomes 2 and gives 0.2, while -5 in -1..1 becomes -1 and gives 0.
    s.setValue(c.input);
    EXPECT_FLOAT_EQ(s.value(), c.value) << c.input;
    EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized) << c.input;
  }
}

TEST_F(ControlsTest, SliderFillMovesAndKeysStepAlongItsAxis) {
  Object* so = box("Slider", canvas, {0, 0}, {400, 40});
  auto& s = so->addComponent<CustomSlider>();
  Object* area = Object::createWith<RectTransform>("FillArea", &so->transform());
  rectOf(*area)->stretchToParent();
  Object* fill = Object::createWith<RectTransform>("Fill", &area->transform());
  auto& img = fill->addComponent<Image>();
  // With a filled image type the slider drives the image's fill amount; the same rect is driven by
  // its anchors once the type is Simple below.
  img.type = ImageType::SlicedFilled;
  s.setFillRect(fill);
  std::vector<float> changes;
  s.onValueChanged().addListener([&](float v) { changes.push_back(v); });
  s.setValue(0.3f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.3f);
  AxisEventData right;
  right.eventSystem = events;
  right.moveDir = MoveDirection::Right;
  s.onMove(right);  // nothing to the right: the value steps by a tenth of the range
  EXPECT_NEAR(s.value(), 0.4f, 1e-6f);
  s.SetValueWithoutNotify(0.9f);
  // Only setValue(0.3) and the move to 0.4 reached the listener; the silent write of 0.9 did not.
  EXPECT_EQ(changes.size(), 2u);
  s.setDirection(DirectionSlider::RightToLeft);
  s.onMove(right);  // reversed: right lowers it
  EXPECT_NEAR(s.value(), 0.8f, 1e-6f);
  // A plain fill rect is stretched to the value instead.
  img.type = ImageType::Simple;
  s.setDirection(DirectionSlider::LeftToRight);
  s.setValue(0.5f);
  EXPECT_FLOAT_EQ(rectOf(*fill)->anchorMax().x, 0.5f);
  EXPECT_EQ(s.findSelectableOnRight(), nullptr);  // horizontal automatic: moves along the axis change the value
}

// With its layouts, a slider turned to another direction stays where it is while its insides are
// mirrored or transposed, all the way down.
TEST_F(ControlsTest, SliderDirectionFlipsItsLayoutInPlace) {
  // Expected rects after the turn, for a slider at value 0.25. Mirroring right to left puts the
  // fill at 1 - 0.25 = 0.75 to 1 and moves the glow's pinned edge from x 0 to x 1. Turning upright
  // swaps x and y, so 400 by 40 becomes 40 by 400 and the padding of -20 moves to y. The last row
  // leaves layouts out: only the fill's anchors follow the new axis.
  struct Case {
    DirectionSlider direction;
    bool includeLayouts;
    Vec2 size, areaPadding, fillMin, fillMax, glowMin, glowMax;
  };
  const Case cases[] = {
      {DirectionSlider::LeftToRight, true, {400, 40}, {-20, 0}, {0, 0}, {0.25f, 1}, {0, 0}, {0, 1}},
      {DirectionSlider::RightToLeft, true, {400, 40}, {-20, 0}, {0.75f, 0}, {1, 1}, {1, 0}, {1, 1}},
      {DirectionSlider::BottomToTop, true, {40, 400}, {0, -20}, {0, 0}, {1, 0.25f}, {0, 0}, {1, 0}},
      {DirectionSlider::TopToBottom, true, {40, 400}, {0, -20}, {0, 0.75f}, {1, 1}, {0, 1}, {1, 1}},
      {DirectionSlider::BottomToTop, false, {400, 40}, {-20, 0}, {0, 0}, {1, 0.25f}, {0, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    Object* so = box("Slider", canvas, {100, 50}, {400, 40});
    auto& s = so->addComponent<CustomSlider>();
    Object* area = Object::createWith<RectTransform>("FillArea", &so->transform());
    rectOf(*area)->stretchToParent();
    rectOf(*area)->setSizeDelta({-20, 0});
    Object* fill = Object::createWith<RectTransform>("Fill", &area->transform());
    Object* glow = Object::createWith<RectTransform>("Glow", &fill->transform());
    rectOf(*glow)->setAnchors({0, 0}, {0, 1});  // pinned to the fill's left edge
    s.setFillRect(fill);
    s.setValue(0.25f);
    s.SetDirection(c.direction, c.includeLayouts);
    const auto tag = ::testing::Message() << static_cast<int>(c.direction) << (c.includeLayouts ? " with layouts" : "");
    EXPECT_EQ(rectOf(*so)->anchoredPosition(), Vec2(100, 50)) << tag;
    EXPECT_EQ(rectOf(*so)->sizeDelta(), c.size) << tag;
    EXPECT_EQ(rectOf(*area)->sizeDelta(), c.areaPadding) << tag;
    EXPECT_EQ(rectOf(*fill)->anchorMin(), c.fillMin) << tag;
    EXPECT_EQ(rectOf(*fill)->anchorMax(), c.fillMax) << tag;
    EXPECT_EQ(rectOf(*glow)->anchorMin(), c.glowMin) << tag;
    EXPECT_EQ(rectOf(*glow)->anchorMax(), c.glowMax) << tag;
    // Each case builds a fresh slider, because a turn changes the rects that the next case would
    // start from.
    so->destroy();
    engine_->runFrame();
  }
}

TEST_F(ControlsTest, SliderDragMapsThePointerToTheValue) {
  Object* so = box("Slider", canvas, {0, 0}, {400, 40});
  auto& s = so->addComponent<CustomSlider>();
  Object* area = Object::createWith<RectTransform>("FillArea", &so->transform());
  rectOf(*area)->stretchToParent();
  Object* fill = Object::createWith<RectTransform>("Fill", &area->transform());
  s.setFillRect(fill);
  // The canvas scale is 0.5: the slider spans screen x 170..370 at y 480.
  auto e = pointer();
  // 320 lies 150 pixels into the 200 pixel span that starts at 170, so the value is 150 / 200 =
  // 0.75.
  e.position = Vec2(320, 480);
  s.onPointerDown(e);
  EXPECT_NEAR(s.normalizedValue(), 0.75f, 1e-3f);
  // This is left of the slider's start at 170, so the dragged value is held at 0 instead of going
  // negative.
  e.position = Vec2(100, 480);
  s.onDrag(e);
  EXPECT_NEAR(s.normalizedValue(), 0.f, 1e-6f);
  // The slider clears the threshold flag so that a drag can follow the pointer from the first
  // movement.
  s.onInitializePotentialDrag(e);
  EXPECT_FALSE(e.useDragThreshold);
}

}  // namespace
}  // namespace sui_test

// Controls and animations wired in a UI layout file, and copies of it that keep their own wiring.
#include "engine/core/instantiate.hpp"
#include "simple_ui/animations/zarn_anim.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_slider.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::selectables;
using namespace simple_ui::animations;

class DataTest : public SuiTest {
 protected:
  void seconds(float s) { engine_->runFrames(static_cast<int>(s * 60.f + 0.5f)); }
};

TEST_F(DataTest, LayoutWiresControlsAndAnimations) {
  Object* original = instantiate("ui/test/WiredPanel", &canvas->transform());
  Object* copy = instantiate(*original, &canvas->transform());
  for (Object* panel : {original, copy}) {
    SCOPED_TRACE(panel == original ? "from the file" : "a copy");
    auto* badge = panel->transform().find("Badge");
    auto* play = panel->transform().find("Play")->object().getComponent<CustomButton>();
    auto* toggleA = panel->transform().find("ToggleA")->object().getComponent<CustomToggle>();
    auto* toggleB = panel->transform().find("ToggleB")->object().getComponent<CustomToggle>();
    auto* slider = panel->transform().find("Slider")->object().getComponent<CustomSlider>();
    auto* anim = panel->getComponent<ZarnAnimBase>();
    ASSERT_TRUE(badge && play && toggleA && toggleB && slider && anim);
    EXPECT_FALSE(play->pointerEnterSelecting);
    EXPECT_EQ(play->automaticNavigationDirection, Direction::Left);
    EXPECT_EQ(play->findSelectableOnDown(), toggleB);
    // The click plays the panel's own animation on its own badge.
    play->onClick().invoke();
    ASSERT_TRUE(anim->animations[0].isPlaying());
    seconds(0.6f);
    EXPECT_NEAR(rectOf(badge->object())->anchoredPosition().y, 300.f, 1e-3f);
    EXPECT_FLOAT_EQ(badge->object().getComponent<CanvasGroup>()->alpha, 0.f);
    // The group keeps one toggle on; B's wired listener hides the badge when B goes off.
    EXPECT_TRUE(toggleA->isOn());
    EXPECT_EQ(toggleA->group(), panel->getComponent<CustomToggleGroup>());
    toggleB->setIsOn(true);
    EXPECT_FALSE(toggleA->isOn());
    EXPECT_TRUE(badge->object().activeSelf());
    toggleA->setIsOn(true);
    EXPECT_FALSE(badge->object().activeSelf());
    EXPECT_FLOAT_EQ(slider->value(), 4.f);
    EXPECT_FLOAT_EQ(slider->fillRect()->object().getComponent<Image>()->fillAmount(), 0.4f);
  }
}

}  // namespace
}  // namespace sui_test

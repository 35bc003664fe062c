// The option switcher: wrapping steps from moves and its buttons, each reporting once.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "game/screens/menus/switcher.hpp"
#include "simple_ui/register.hpp"
#include "simple_ui/selectables/custom_selectable.hpp"

namespace {

using runtime::game::ui::Switcher;

// Drives one switcher through its inputs and checks three things after each: the index, the text
// shown and the number of reports. The selectable sits on the same object as the switcher, which
// is where MainSelectable finds it.
TEST(Switcher, StepsWrapAndReportEachChangeOnce) {
  engine::Engine e;
  simple_ui::registerSimpleUiTypes();
  engine::Object* o = engine::Object::createWith<engine::ui::RectTransform>("Switcher");
  o->addComponent<simple_ui::selectables::CustomSelectable>();
  auto* text = &engine::Object::createWith<engine::ui::RectTransform>("State")->addComponent<engine::ui::Text>();
  auto* prev = &engine::Object::createWith<engine::ui::RectTransform>("Prev")->addComponent<engine::ui::Button>();
  auto* next = &engine::Object::createWith<engine::ui::RectTransform>("Next")->addComponent<engine::ui::Button>();
  auto sw = std::make_unique<Switcher>();
  sw->textState = text;
  sw->prevBtn = prev;
  sw->nextBtn = next;
  // The pointers are set on sw first because ownership then moves to the object; afterwards sw is
  // empty and s is the way to reach the switcher.
  Switcher& s = static_cast<Switcher&>(o->addComponent(std::move(sw)));
  EXPECT_EQ(s.MainSelectable(), o->getComponent<simple_ui::selectables::CustomSelectable>());

  s.Next();  // no options yet: ignored
  // Three options allow indexes 0 to 2, so 3 is the first value out of range.
  EXPECT_THROW(s.Setup({"a", "b", "c"}, 3, {}), std::out_of_range);

  std::vector<int> seen;
  // Starts on the last option, so the very first step to the right has to wrap.
  s.Setup({"low", "mid", "high"}, 2, [&](int i) { seen.push_back(i); });
  EXPECT_EQ(text->text(), "high");
  EXPECT_TRUE(seen.empty()) << "Setup reports nothing";

  struct Step {
    const char* how;
    int expected;
  };
  engine::ui::AxisEventData right, left, up;
  right.moveDir = engine::ui::MoveDirection::Right;
  left.moveDir = engine::ui::MoveDirection::Left;
  up.moveDir = engine::ui::MoveDirection::Up;
  // The steps build on each other from index 2: right wraps to 0, left wraps back to 2, up leaves
  // 2, next gives 0, prev gives 2 and prev again gives 1. Reordering the rows changes the expected
  // numbers.
  for (Step st : {Step{"right", 0}, Step{"left", 2}, Step{"up", 2}, Step{"next button", 0},
                  Step{"prev button", 2}, Step{"prev button", 1}}) {
    SCOPED_TRACE(st.how);
    const size_t before = seen.size();
    std::string how = st.how;
    if (how == "right") s.onMove(right);
    if (how == "left") s.onMove(left);
    if (how == "up") s.onMove(up);
    if (how == "next button") next->onClick.invoke();
    if (how == "prev button") prev->onClick.invoke();
    EXPECT_EQ(s.CurrentIndex(), st.expected);
    // A vertical move is not a step, so it must add no report, while the other inputs add exactly
    // one.
    EXPECT_EQ(seen.size(), before + (how == "up" ? 0u : 1u));
  }
  EXPECT_EQ(text->text(), "mid");
}

}  // namespace

#pragma once
// Detects swipes of the primary pointer and reports them through an editor-wired event.
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/event_list.hpp"

namespace game::combat {

enum class Swipe : int { Up = 0, Down = 1, Left = 2, Right = 3 };

class SwipeManager : public engine::Component {
 public:
  static constexpr const char* TypeName = "SwipeManager";

  float minSwipeLength = 200.f;
  engine::ui::UiValueEvent<int> onSwipeDetected;  // carries the Swipe value

  void awake() override { onSwipeDetected.bind(); }
  void update() override { DetectSwipe(); }
  void DetectSwipe();

  // The direction of a pointer movement in screen pixels (y up); false for a short or diagonal one.
  static bool Classify(engine::Vec2 movement, float minLength, Swipe& out);

 private:
  engine::Vec2 _firstPressPos{0.f};
  engine::Vec2 _secondPressPos{0.f};
  engine::Vec2 _currentSwipe{0.f};
};

}  // namespace game::combat

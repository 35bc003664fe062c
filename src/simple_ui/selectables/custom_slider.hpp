/*
 * Declares a slider whose two setters for the raw value funnel into one private Set, with a flag
 * that says whether listeners are to be told. Pointer, drag and move events arrive through the
 * overridden handlers, and the four neighbour look-ups are overridden too, because a move can mean
 * either a step or a change of selection. The settings and the value are public fields, while the
 * pointers worked out from the fill and handle objects stay private.
 */
#pragma once
// A slider on the custom selectable with the standard arithmetic: clamped (and rounded) values, fill
// and handle following the normalised value, keyboard/pad steps along its axis and pointer dragging.
#include <cstdint>

#include "engine/ui/graphic.hpp"
#include "simple_ui/selectables/custom_selectable.hpp"

namespace simple_ui::selectables {

// The values pair up by axis: 0 and 1 are horizontal, 2 and 3 vertical, and the odd value of a
// pair runs the opposite way to the even one.
enum class DirectionSlider : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };

class CustomSlider : public CustomSelectable,
                     public engine::ui::IDragHandler,
                     public engine::ui::IInitializePotentialDragHandler {
 public:
  float value() const;
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void setNormalizedValue(float v);
  float minValue() const { return m_MinValue; }
  void setMinValue(float v);
  float maxValue() const { return m_MaxValue; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return m_WholeNumbers; }
  void setWholeNumbers(bool on);
  DirectionSlider direction() const { return m_Direction; }
  // Passes false, so the layout is left as it is; a caller that wants it flipped as well must call
  // SetDirection with true.
  void setDirection(DirectionSlider d) { SetDirection(d, false); }
  engine::ui::RectTransform* fillRect() const { return rectOf(m_FillRect); }
  void setFillRect(engine::Object* o);
  engine::ui::RectTransform* handleRect() const { return rectOf(m_HandleRect); }
  void setHandleRect(engine::Object* o);
  engine::ui::UiValueEvent<float>& onValueChanged() { return m_OnValueChanged; }
  // Changes the direction; with includeRectLayouts the slider's own layout is flipped to match.
  void SetDirection(DirectionSlider direction, bool includeRectLayouts);
  Axis axis() const;
  float stepSize() const;

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onDrag(engine::ui::PointerEventData& e) override;
  void onInitializePotentialDrag(engine::ui::PointerEventData& e) override;
  void onMove(engine::ui::AxisEventData& e) override;
  engine::ui::Selectable* findSelectableOnLeft() override;
  engine::ui::Selectable* findSelectableOnRight() override;
  engine::ui::Selectable* findSelectableOnUp() override;
  engine::ui::Selectable* findSelectableOnDown() override;

  void awake() override;
  void onEnable() override;
  void onCloned(const engine::CloneMap& map) override;

  // Weak references, so the slider does not keep these objects alive; fillRect() and handleRect()
  // look the transform up through rectOf on every call.
  engine::WeakRef<engine::Object> m_FillRect;
  engine::WeakRef<engine::Object> m_HandleRect;
  DirectionSlider m_Direction = DirectionSlider::LeftToRight;
  float m_MinValue = 0.f;
  float m_MaxValue = 1.f;
  bool m_WholeNumbers = false;
  // A direct write to this field is a plain assignment that bypasses Set, so no listener hears of
  // it.
  float m_Value = 0.f;
  engine::ui::UiValueEvent<float> m_OnValueChanged;
  engine::Object* fillRectRead = nullptr;  // as read from a file; bound weakly on wake
  engine::Object* handleRectRead = nullptr;

 private:
  static engine::ui::RectTransform* rectOf(const engine::WeakRef<engine::Object>& o);
  bool reverseValue() const;
  float ClampValue(float input) const;
  void Set(float input, bool sendCallback);
  void UpdateCachedReferences();
  void UpdateVisuals();
  void UpdateDrag(const engine::ui::PointerEventData& e);
  bool MayDrag(const engine::ui::PointerEventData& e) const;

  // Null until filled in. These are raw pointers, so unlike the weak references above they cannot
  // tell that their target has been destroyed.
  engine::ui::Image* m_FillImage = nullptr;
  engine::ui::RectTransform* m_FillTransform = nullptr;
  engine::ui::RectTransform* m_FillContainerRect = nullptr;
  engine::ui::RectTransform* m_HandleTransform = nullptr;
  engine::ui::RectTransform* m_HandleContainerRect = nullptr;
  engine::Vec2 m_Offset{0.f};
};

}  // namespace simple_ui::selectables

#pragma once
// The game's selectable control: forced automatic directions, wrap-around and distance-scored search,
// editor-wired events, selection on hover, and process-wide navigation and selection hooks.
#include <cstdint>

#include "engine/core/event.hpp"
#include "engine/ui/event_list.hpp"
#include "engine/ui/selectable.hpp"

namespace simple_ui::selectables {

enum class Direction : int32_t { None = 0, Up = 2, Down = 4, Left = 8, Right = 16 };
constexpr Direction operator|(Direction a, Direction b) {
  return static_cast<Direction>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(Direction set, Direction flag) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) != 0;
}

using SimpleEvent = engine::ui::UiEvent;

class CustomSelectable : public engine::ui::Selectable {
 public:
  bool pointerEnterSelecting = true;
  Direction automaticNavigationDirection = Direction::None;

  // Shared by every control of the process.
  static engine::Event<>& OnCallNavigation();
  static engine::Event<CustomSelectable*>& OnChangeSelect();

  // The six editor-wired events (named with "Event" so they stay apart from the engine hooks).
  SimpleEvent& onEnableEvent() { return m_OnEnable; }
  SimpleEvent& onDisableEvent() { return m_OnDisable; }
  SimpleEvent& onSelectEvent() { return m_OnSelect; }
  SimpleEvent& onDeselectEvent() { return m_OnDeselect; }
  SimpleEvent& onEnterEvent() { return m_OnEnter; }
  SimpleEvent& onExitEvent() { return m_OnExit; }

  // Engine event handlers.
  void onMove(engine::ui::AxisEventData& e) override;
  void onPointerEnter(engine::ui::PointerEventData& e) override;
  void onPointerExit(engine::ui::PointerEventData& e) override;
  void onSelect(engine::ui::BaseEventData& e) override;
  void onDeselect(engine::ui::BaseEventData& e) override;

  engine::ui::Selectable* findSelectableOnLeft() override;
  engine::ui::Selectable* findSelectableOnRight() override;
  engine::ui::Selectable* findSelectableOnUp() override;
  engine::ui::Selectable* findSelectableOnDown() override;
  // Best control in a world direction: d / |v|² ahead, or with wrap-around the one furthest behind.
  engine::ui::Selectable* FindSelectable(engine::Vec3 dir);
  // Nearest usable control by rect centre; the later one in the engine's list wins ties.
  engine::ui::Selectable* FindSelectableClosest();

  static engine::Vec3 GetPointOnRectEdge(const engine::ui::RectTransform* rect, engine::Vec2 dir);

  void awake() override;
  void onCloned(const engine::CloneMap& map) override;

  SimpleEvent m_OnEnable;
  SimpleEvent m_OnDisable;
  SimpleEvent m_OnSelect;
  SimpleEvent m_OnDeselect;
  SimpleEvent m_OnEnter;
  SimpleEvent m_OnExit;

 protected:
  void doStateTransition(engine::ui::SelectionState state, bool instant) override;

 private:
  engine::ui::Selectable* FindInDirection(Direction flag, engine::ui::Selectable* explicitTarget, bool axisIncluded,
                                          engine::Vec3 unit);
  static engine::Vec3 WorldPosition(const engine::ui::Selectable& s);

  // Cleared on every disabled state; onEnable is raised on the first normal state after construction
  // or after a disabled state.
  bool _cacheInteracted = false;
};

}  // namespace simple_ui::selectables

#pragma once
// The selectable control base (interactable flag, colour-tint states, keyboard/pad navigation) and the
// plain button.
#include <functional>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/event_data.hpp"
#include "engine/ui/event_list.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

class Selectable;

// Bit 1: horizontal axis, bit 2: vertical axis (automatic has both).
enum class NavigationMode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };

struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  bool wrapAround = false;  // horizontal and vertical modes only
  WeakRef<Selectable> selectOnUp;
  WeakRef<Selectable> selectOnDown;
  WeakRef<Selectable> selectOnLeft;
  WeakRef<Selectable> selectOnRight;
  bool hasHorizontal() const { return (static_cast<int>(mode) & 1) != 0 && mode != NavigationMode::Explicit; }
  bool hasVertical() const { return (static_cast<int>(mode) & 2) != 0 && mode != NavigationMode::Explicit; }
};

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
  float fadeDuration = 0.1f;
};

enum class Transition { None = 0, ColorTint = 1 };
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  Navigation navigation;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  WeakRef<Graphic> targetGraphic;  // none: the graphic on the same object

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Own flag and every canvas group above allow interaction.
  bool isInteractable() const;
  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return hasSelection_; }

  // Makes this the event system's selected object.
  void select();

  virtual Selectable* findSelectableOnUp();
  virtual Selectable* findSelectableOnDown();
  virtual Selectable* findSelectableOnLeft();
  virtual Selectable* findSelectableOnRight();
  // Best enabled, interactable selectable in a world direction from this one's rect edge.
  Selectable* findSelectable(Vec3 direction);

  // Enabled selectables in the order they were enabled.
  static const std::vector<Selectable*>& allSelectables();

  // Navigation scopes confine moves: a scope may refuse `to` as the next control after `from` (the
  // screens keep moves inside the top window of a layer). A move goes only where every scope allows,
  // explicit targets included.
  using NavigationScope = std::function<bool(const Selectable& from, const Selectable& to)>;
  static int addNavigationScope(NavigationScope scope);
  static void removeNavigationScope(int id);
  bool canNavigateTo(const Selectable& to) const;

  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;
  void onSelect(BaseEventData& e) override;
  void onDeselect(BaseEventData& e) override;
  void onMove(AxisEventData& e) override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onCloned(const CloneMap& map) override;

 protected:
  virtual void doStateTransition(SelectionState state, bool instant);
  // Re-evaluates the state and transitions when it changed.
  void evaluateAndTransition(bool instant = false);
  Graphic* graphic() const;
  void navigate(AxisEventData& e, Selectable* target);
  // Point on the rect's edge in a local direction (the direction scaled so its larger component is 1).
  static Vec3 pointOnRectEdge(const RectTransform* rect, Vec2 dir);

 public:
  // Explicit targets as read from a file (up, down, left, right); bound weakly on wake.
  Selectable* explicitRead[4] = {nullptr, nullptr, nullptr, nullptr};
  Graphic* targetGraphicRead = nullptr;

 private:
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  SelectionState shown_ = SelectionState::Normal;
  bool shownValid_ = false;
};

// Pure scoring of the automatic navigation search, for tests and derived controls: candidates by world
// position; returns the index of the best one or -1.
int findBestInDirection(const std::vector<Vec3>& candidates, Vec3 start, Vec3 direction, bool wrapAround);

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  UiEvent onClick;

  void onPointerClick(PointerEventData& e) override;
  void onSubmit(BaseEventData& e) override;
  void press();

  void awake() override;
  void update() override;
  void onCloned(const CloneMap& map) override;

 private:
  double submitFadeUntil_ = -1;
};

}  // namespace engine::ui

#pragma once
// A scroll view: content dragged inside a viewport, normalised positions, elastic or clamped edges and
// inertia. Give the viewport a RectMask to clip the content.
#include "engine/core/event.hpp"
#include "engine/ui/event_list.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/event_data.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  WeakRef<Object> content;
  WeakRef<Object> viewport;  // none: this object
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  FreshEvent<Vec2> onValueChanged;

  RectTransform* contentRect() const;
  RectTransform* viewRect() const;
  // View and content bounds in the viewport's local space.
  Rect viewBounds() const;
  Rect contentBounds() const;

  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void setNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalized(0); }
  float verticalNormalizedPosition() const { return normalized(1); }
  void setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
  void setVerticalNormalizedPosition(float v) { setNormalized(1, v); }
  Vec2 velocity() const { return velocity_; }
  void stopMovement() { velocity_ = Vec2(0.f); }
  bool dragging() const { return dragging_; }

  // Offset that would bring the content (moved by delta) back inside the view.
  Vec2 calculateOffset(Vec2 delta) const;

  void onInitializePotentialDrag(PointerEventData& e) override;
  void onBeginDrag(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onEndDrag(PointerEventData& e) override;
  void lateUpdate() override;
  void onCloned(const CloneMap& map) override;

  // Raw references as read from a file; bound weakly on wake.
  Object* contentRead = nullptr;
  Object* viewportRead = nullptr;
  void awake() override;

 private:
  float normalized(int axis) const;
  void setNormalized(int axis, float value);
  void setContentPosition(Vec2 p);
  Vec2 localCursor(Vec2 screen) const;

  Vec2 velocity_{0.f};
  Vec2 pointerStart_{0.f};
  Vec2 contentStart_{0.f};
  Vec2 prevPosition_{0.f};
  bool dragging_ = false;
};

// Unity-style critically damped spring toward target; `velocity` carries over between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace engine::ui

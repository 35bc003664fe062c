#pragma once
// Canvases (roots of UI trees), the scaler, canvas groups and rect masks.
#include "engine/core/camera.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

// A root canvas covers the screen: its rect is the screen size divided by the scale factor, its pivot at
// the screen centre. Overlay canvases draw over every camera; camera canvases draw right after their camera
// (in camera depth order). A nested canvas draws inside its parent unless it overrides the sorting order.
class Canvas : public Component {
 public:
  Canvas() = default;
  Canvas(const Canvas& o)
      : Component(o), renderMode(o.renderMode), worldCamera(o.worldCamera), planeDistance(o.planeDistance),
        overrideSorting(o.overrideSorting), sortingOrder(o.sortingOrder) {}
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  WeakRef<Camera> worldCamera;  // for ScreenSpaceCamera; none draws it as an overlay
  float planeDistance = 100.f;
  bool overrideSorting = false;  // nested canvases only
  int sortingOrder = 0;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // Sorting order in effect: own when root or overriding, else the parent canvas's.
  int effectiveSortingOrder();
  // The root's scale factor (canvas units to screen pixels).
  float scaleFactor();
  // Camera that draws this canvas, or null for an overlay.
  Camera* drawingCamera();

  // Applies the screen size and the scaler to a root canvas (and so re-lays out its tree).
  void refreshLayout();

  // Enabled canvases in enable order.
  static const std::vector<Canvas*>& all();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onCloned(const CloneMap& map) override;

  Camera* cameraRead = nullptr;  // as read from a file; bound weakly on wake

 private:
  int resizeSub_ = 0;
  float scale_ = 1.f;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Scales a root canvas so that layouts made for the reference resolution fit any window.
class CanvasScaler : public Component {
 public:
  CanvasScaler() = default;
  // A copy registers its own frame callback.
  CanvasScaler(const CanvasScaler& o)
      : Component(o), uiScaleMode(o.uiScaleMode), referenceResolution(o.referenceResolution),
        matchWidthOrHeight(o.matchWidthOrHeight), scaleFactor(o.scaleFactor) {}
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080.f, 1920.f};
  float matchWidthOrHeight = 0.f;  // 0 width, 1 height, between: blended
  float scaleFactor = 1.f;         // ConstantPixelSize only

  float computeScale(Vec2 screen) const;
  // Edits of the fields above apply at the end of the frame they are made in (or at once through
  // apply()); the canvas needs no resize to follow them.
  void apply();
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  struct Applied {
    ScaleMode mode;
    Vec2 reference;
    float match;
    float factor;
    bool operator==(const Applied&) const = default;
  };
  Applied fields() const { return {uiScaleMode, referenceResolution, matchWidthOrHeight, scaleFactor}; }
  void refreshCanvas();
  Applied applied_{};
  int loopId_ = 0;
};

// Alpha, interactable and raycast blocking for a subtree; nested groups multiply alpha and AND the flags.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void setAlpha(float a) { alpha = a; }
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

// Clips its descendants (drawing and hits) to its own rect, e.g. a scroll view's viewport.
class RectMask : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

// Effective group state of an object: alpha product and flags of the enabled groups above it.
struct GroupState {
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState groupStateOf(const Object& o);

}  // namespace engine::ui

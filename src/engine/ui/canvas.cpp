/*
 * Keeps a shared list of the enabled canvases and fits root canvases to the screen, and folds
 * nested group settings into one state per object. A layout pass starts when a canvas is enabled,
 * when the screen is resized, or when the scaler on the same object is enabled, disabled or finds
 * its fields changed. Canvases, groups and masks all report being switched on or off by refreshing
 * their rect's components and marking the UI structure as changed.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine::ui {
namespace {
std::vector<Canvas*>& canvasList() {
  static auto* list = new std::vector<Canvas*>();  // never destroyed: see selectable.cpp
  return *list;
}
}  // namespace

const std::vector<Canvas*>& Canvas::all() { return canvasList(); }

bool Canvas::isRootCanvas() const {
  Transform* p = object().transform().parent();
  return !p || !p->object().getComponentInParent<Canvas>();
}

// Climbs to the top without stopping at the first match, so the outermost enabled canvas wins;
// disabled ones are passed over, and with none above the canvas returns itself.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = object().transform().parent(); t; t = t->parent())
    if (auto* c = t->object().getComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  return root;
}

// Recurses through nested canvases until one is a root or overrides. For example, a plain canvas
// inside an overriding one of order 5 gets 5, whatever its own field says.
int Canvas::effectiveSortingOrder() {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  Transform* p = object().transform().parent();
  Canvas* parent = p ? p->object().getComponentInParent<Canvas>() : nullptr;
  return parent ? parent->effectiveSortingOrder() : sortingOrder;
}

float Canvas::scaleFactor() {
  Canvas* root = rootCanvas();
  return root == this ? scale_ : root->scaleFactor();
}

Camera* Canvas::drawingCamera() {
  Canvas* root = rootCanvas();
  if (root->renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
  Camera* cam = root->worldCamera.get();
  return cam && cam->isActiveAndEnabled() ? cam : nullptr;
}

// At a scale of 0.5, a 540x960 screen gives a rect of 1080x1920 canvas units centred at (270,
// 480), which the local scale brings back to 540x960 pixels.
void Canvas::refreshLayout() {
  RectTransform* rt = rectOf(object());
  if (!rt || !isRootCanvas()) return;
  Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  auto* scaler = object().getComponent<CanvasScaler>();
  scale_ = scaler && scaler->enabled() ? scaler->computeScale(screen) : 1.f;
  // The size below is divided by this, so it must stay above zero.
  if (scale_ <= 0.f) scale_ = 1.f;
  rt->setLocalRotation(math::identity());
  rt->setLocalScale({scale_, scale_, 1.f});
  rt->setAnchors(Vec2(0.f), Vec2(0.f));
  rt->setPivot(Vec2(0.5f));
  rt->setSizeDelta(screen / scale_);
  rt->setPosition({screen.x * 0.5f, screen.y * 0.5f, 0.f});
}

void Canvas::awake() {
  if (cameraRead) worldCamera = cameraRead;
  cameraRead = nullptr;
  if (!rectOf(object()))
    log::warning("[Canvas] '" + object().name() + "' needs a rect transform (\"rect\" in its file)");
}

void Canvas::onEnable() {
  canvasList().push_back(this);
  markUiStructureChanged();
  if (RectTransform* rt = rectOf(object())) rt->refreshUiComponents();
  resizeSub_ = Screen::resized().subscribe([this](int, int) { refreshLayout(); });
  refreshLayout();
}

void Canvas::onDisable() {
  auto& list = canvasList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  markUiStructureChanged();
  if (RectTransform* rt = rectOf(object())) rt->refreshUiComponents();
  if (resizeSub_) Screen::resized().unsubscribe(resizeSub_);
  resizeSub_ = 0;
}

void Canvas::onDestroy() {
  // A non-zero subscription means onDisable has not run yet; running it here keeps the list and
  // the resize callback from holding a dead pointer.
  if (resizeSub_) onDisable();
}

void Canvas::onCloned(const CloneMap& map) { worldCamera = map.map(worldCamera.get()); }

float CanvasScaler::computeScale(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
  return matchWidthOrHeightScale(screen, referenceResolution, matchWidthOrHeight);
}

void CanvasScaler::refreshCanvas() {
  // Remembered even if no enabled canvas is found, so apply() stays quiet until a field changes
  // again.
  applied_ = fields();
  if (auto* c = object().getComponent<Canvas>(); c && c->isActiveAndEnabled()) c->refreshLayout();
}

void CanvasScaler::apply() {
  if (fields() != applied_) refreshCanvas();
}

void CanvasScaler::onEnable() {
  refreshCanvas();
  // Late in the frame: after behaviours and tweens have made their edits, before drawing.
  if (Engine::exists() && !loopId_)
    loopId_ = Engine::current().loop().add(Phase::LateUpdate, 1000, [this] { apply(); }, "ui.scaler");
}

void CanvasScaler::onDisable() {
  if (loopId_ && Engine::exists()) Engine::current().loop().remove(loopId_);
  loopId_ = 0;
  refreshCanvas();
}

// Unlike onDisable, this drops the frame callback without laying out the canvas again.
void CanvasScaler::onDestroy() {
  if (loopId_ && Engine::exists()) Engine::current().loop().remove(loopId_);
  loopId_ = 0;
}

void CanvasGroup::onEnable() {
  if (RectTransform* rt = rectOf(object())) rt->refreshUiComponents();
  markUiStructureChanged();
}
void CanvasGroup::onDisable() {
  if (RectTransform* rt = rectOf(object())) rt->refreshUiComponents();
  markUiStructureChanged();
}
void CanvasGroup::onDestroy() { onDisable(); }

void RectMask::onEnable() {
  if (RectTransform* rt = rectOf(object())) rt->refreshUiComponents();
  markUiStructureChanged();
}
void RectMask::onDisable() {
  if (RectTransform* rt = rectOf(object())) rt->refreshUiComponents();
  markUiStructureChanged();
}
void RectMask::onDestroy() { onDisable(); }

// Walks from the object itself to the top: alpha 0.5 inside a group of 0.8 yields 0.4, and one
// false flag is enough to clear it.
GroupState groupStateOf(const Object& o) {
  GroupState s;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    const Object& obj = t->object();
    CanvasGroup* g = nullptr;
    if (RectTransform* rt = rectOf(const_cast<Transform*>(t))) g = rt->canvasGroup();
    else g = obj.getComponent<CanvasGroup>();
    if (!g || !g->isActiveAndEnabled()) continue;
    s.alpha *= g->alpha;
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    // Tested after the group's own values are applied, so only the groups above it are ignored.
    if (g->ignoreParentGroups) break;
  }
  return s;
}

}  // namespace engine::ui

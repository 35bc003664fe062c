/*
 * Lays out UI rectangles against their parents and tests points against them. Setters for anchors,
 * pivot and size store the value and call layoutSelf(), which recomputes the rect, moves the local
 * position along with its anchor reference and goes on to the children if the rect changed.
 * Readers such as anchoredPosition() and worldCorners() call ensureLayout() first, so they do not
 * work on a stale layout. The class also caches the object's live UI components for the tree walk.
 */
#include "engine/ui/rect_transform.hpp"

#include <typeinfo>

#include "engine/core/object.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine::ui {

RectTransform* rectOf(Transform* t) {
  if (!t) return nullptr;
  // Exact type check first: the walk over UI trees does this for every node.
  if (typeid(*t) == typeid(RectTransform)) return static_cast<RectTransform*>(t);
  return dynamic_cast<RectTransform*>(t);
}
RectTransform* rectOf(const Object& o) { return rectOf(&o.transform()); }

// Screen y grows downwards and world y upwards: at height 1080, screen y 100 becomes world y 980.
// worldToScreen() is the same flip.
Vec3 screenToWorld(Vec2 s) { return {s.x, static_cast<float>(Screen::height()) - s.y, 0.f}; }
Vec2 worldToScreen(const Vec3& w) { return {w.x, static_cast<float>(Screen::height()) - w.y}; }

RectTransform* RectTransform::parentRect() const { return rectOf(parent()); }

// The cached pointers are raw and the first live component of each kind wins, so this must run
// again whenever one is enabled or disabled.
void RectTransform::refreshUiComponents() {
  graphic_ = nullptr;
  group_ = nullptr;
  canvas_ = nullptr;
  mask_ = nullptr;
  // Live: enabled on an active object and not being removed (a removal's disable comes at frame end).
  for (auto& c : object().components()) {
    if (!c->isActiveAndEnabled()) continue;
    Component* p = c.get();
    if (!graphic_) graphic_ = dynamic_cast<Graphic*>(p);
    if (!group_) group_ = dynamic_cast<CanvasGroup*>(p);
    if (!canvas_) canvas_ = dynamic_cast<Canvas*>(p);
    if (!mask_) mask_ = dynamic_cast<RectMask*>(p);
  }
  markUiStructureChanged();
}

Vec2 RectTransform::anchoredPosition() const {
  ensureLayout();
  return Vec2(localPosition()) - anchorRef_;
}

void RectTransform::setAnchoredPosition(Vec2 v) {
  ensureLayout();
  Vec3 p = localPosition();
  setLocalPosition({anchorRef_.x + v.x, anchorRef_.y + v.y, p.z});
}

void RectTransform::setAnchorMin(Vec2 v) {
  anchorMin_ = v;
  layoutSelf(true);
}
void RectTransform::setAnchorMax(Vec2 v) {
  anchorMax_ = v;
  layoutSelf(true);
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  layoutSelf(true);
}
void RectTransform::setPivot(Vec2 v) {
  pivot_ = v;
  layoutSelf(true);
}
void RectTransform::setSizeDelta(Vec2 v) {
  sizeDelta_ = v;
  layoutSelf(true);
}
void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
  Vec2 parentSize = parentRect() ? parentRect()->rect().size : Vec2(0.f);
  Vec2 d = sizeDelta_;
  // Solves the layout formula for the size delta: a size of 500 in a parent 800 wide with anchors
  // 0 to 0.5 gives 500 − 400 = 100.
  d[axis] = size - parentSize[axis] * (anchorMax_[axis] - anchorMin_[axis]);
  setSizeDelta(d);
}
void RectTransform::stretchToParent() {
  // Fields are set directly, so one layout does for all three. The position comes last, as it is
  // measured from the new anchor reference.
  anchorMin_ = Vec2(0.f);
  anchorMax_ = Vec2(1.f);
  sizeDelta_ = Vec2(0.f);
  layoutSelf(true);
  setAnchoredPosition(Vec2(0.f));
}

void RectTransform::copyLayoutFrom(const RectTransform& o) {
  anchorMin_ = o.anchorMin_;
  anchorMax_ = o.anchorMax_;
  pivot_ = o.pivot_;
  sizeDelta_ = o.sizeDelta_;
  anchorRef_ = o.anchorRef_;
  rect_ = o.rect_;
  laidOutParent_ = nullptr;
}

void RectTransform::relayout() { layoutSelf(true); }

void RectTransform::onParentChanged() {
  markUiStructureChanged();  // reparenting and sibling order change what is drawn and hit, and in which order
  layoutSelf(true);
}

void RectTransform::layoutSelf(bool recurse) {
  RectTransform* p = parentRect();
  // Without a parent rect the area is empty, so the size is just the size delta and the anchor
  // reference is zero.
  Rect parentArea = p ? p->rect() : Rect{};
  RectLayout l = layoutRect(parentArea, anchorMin_, anchorMax_, pivot_, sizeDelta_);
  // A first layout under a new parent keeps the position it was given relative to no anchors.
  Vec2 anchored = Vec2(localPosition()) - anchorRef_;
  laidOutParent_ = parent();
  // Compares the whole rect, so a pivot change that only shifts the min corner counts too.
  bool sizeChanged = l.rect != rect_;
  rect_ = l.rect;
  if (sizeChanged) markDirty();
  if (l.anchorReference != anchorRef_) {
    anchorRef_ = l.anchorReference;
    Vec3 lp = localPosition();
    // Keeps the anchored position: if the reference moves from 100 to 150 with an offset of 20,
    // local x goes from 120 to 170.
    setLocalPosition({anchorRef_.x + anchored.x, anchorRef_.y + anchored.y, lp.z});
  }
  // Children are laid out from this rect alone, so an unchanged one ends the walk here.
  if (!recurse || !sizeChanged) return;
  for (Transform* c : children())
    if (RectTransform* r = rectOf(c)) r->layoutSelf(true);
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  ensureLayout();
  const Mat4& m = localToWorldMatrix();
  Vec2 a = rect_.min, b = rect_.max();
  // Order: bottom left, top left, top right, bottom right, as seen without rotation.
  return {Vec3(m * Vec4(a.x, a.y, 0, 1)), Vec3(m * Vec4(a.x, b.y, 0, 1)), Vec3(m * Vec4(b.x, b.y, 0, 1)),
          Vec3(m * Vec4(b.x, a.y, 0, 1))};
}

Vec3 RectTransform::worldCenter() const {
  Vec2 c = rect().center();
  return Vec3(localToWorldMatrix() * Vec4(c.x, c.y, 0, 1));
}

bool RectTransform::axisAlignedWorldBounds(Rect& out) const {
  ensureLayout();
  const Mat4& m = localToWorldMatrix();
  // Matrices are indexed column first, so these are the parts that mix x and y or tilt the rect in
  // z. On false, the output is left untouched.
  if (m[0][1] != 0.f || m[1][0] != 0.f || m[0][2] != 0.f || m[1][2] != 0.f) return false;
  float x0 = m[0][0] * rect_.min.x + m[3][0], x1 = m[0][0] * (rect_.min.x + rect_.size.x) + m[3][0];
  float y0 = m[1][1] * rect_.min.y + m[3][1], y1 = m[1][1] * (rect_.min.y + rect_.size.y) + m[3][1];
  // A negative scale swaps the corners, and fromMinMax() puts them back in order.
  out = Rect::fromMinMax({x0, y0}, {x1, y1});
  return true;
}

bool RectTransform::containsWorldPoint(const Vec3& w) const {
  ensureLayout();
  // Axis-aligned (no rotation or shear in x/y): compare with the mapped corners, no inverse needed.
  if (Rect r; axisAlignedWorldBounds(r)) return r.contains(Vec2(w));
  const Mat4& m = localToWorldMatrix();
  // General case: the ray along z through the point, met with the rect's plane.
  Mat4 inv = glm::inverse(m);
  Vec3 o = Vec3(inv * Vec4(w.x, w.y, 0, 1));
  Vec3 d = Vec3(inv * Vec4(0, 0, 1, 0));
  // The rect is seen edge on: the ray runs along its plane, and the division below would blow up.
  if (std::abs(d.z) < 1e-8f) return false;
  // In local space the rect lies at z = 0, so this steps along the ray until z is zero.
  Vec3 hit = o - d * (o.z / d.z);
  return rect_.contains(Vec2(hit));
}

}  // namespace engine::ui

#include "engine/core/transform.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/matrix.hpp>

#include "engine/core/object.hpp"
#include "engine/core/object_store.hpp"

namespace engine {

namespace {
// Fixed-size slots carved from large blocks; main thread only. A freed slot is reused lowest address
// first, so that a hierarchy built after others were destroyed still lies in memory in creation order
// and a walk over it streams instead of jumping (a LIFO free list scrambles that order).
class TransformPool {
 public:
  void* allocate() {
    for (size_t b = firstFree_; b < blocks_.size(); ++b) {
      Block& block = *blocks_[b];
      for (size_t w = 0; w < kWords; ++w) {
        if (block.free[w] == 0) continue;
        const int bit = std::countr_zero(block.free[w]);
        block.free[w] &= block.free[w] - 1;
        firstFree_ = b;
        return &block.slots[w * 64 + static_cast<size_t>(bit)];
      }
    }
    // Keep the blocks in address order so that "lowest address" holds across blocks too.
    auto fresh = std::make_unique<Block>();
    auto at = std::upper_bound(blocks_.begin(), blocks_.end(), fresh.get(),
                               [](const Block* a, const std::unique_ptr<Block>& b) { return std::less<>{}(a, b.get()); });
    firstFree_ = static_cast<size_t>(at - blocks_.begin());
    blocks_.insert(at, std::move(fresh));
    return allocate();
  }
  void release(void* p) {
    auto* slot = static_cast<Slot*>(p);
    auto at = std::upper_bound(blocks_.begin(), blocks_.end(), slot, [](const Slot* s, const std::unique_ptr<Block>& b) {
      return std::less<>{}(s, b->slots);
    });
    const size_t b = static_cast<size_t>(at - blocks_.begin()) - 1;
    const size_t index = static_cast<size_t>(slot - blocks_[b]->slots);
    blocks_[b]->free[index / 64] |= uint64_t{1} << (index % 64);
    firstFree_ = std::min(firstFree_, b);
  }

 private:
  struct Slot {
    alignas(Transform) unsigned char bytes[sizeof(Transform)];
  };
  static constexpr size_t kPerBlock = 1024;
  static constexpr size_t kWords = kPerBlock / 64;
  struct Block {
    Slot slots[kPerBlock];
    uint64_t free[kWords];
    Block() { std::fill(std::begin(free), std::end(free), ~uint64_t{0}); }
  };
  std::vector<std::unique_ptr<Block>> blocks_;  // sorted by address
  size_t firstFree_ = 0;                         // no block before this one has a free slot
};
// Never destroyed: an engine held in a static may free its transforms after other statics are gone.
TransformPool& pool() {
  static TransformPool* p = new TransformPool;  // outlives every static that holds objects
  return *p;
}

// Emptied blocks are kept and reused, so that objects made and re-parented by the thousand do not
// allocate their arrays each time.
std::vector<detail::TransformHierarchy*>& spareHierarchies() {
  static auto* spare = new std::vector<detail::TransformHierarchy*>;
  return *spare;
}
detail::TransformHierarchy* takeHierarchy() {
  auto& spare = spareHierarchies();
  if (spare.empty()) return new detail::TransformHierarchy;
  detail::TransformHierarchy* h = spare.back();
  spare.pop_back();
  return h;
}
void giveBack(detail::TransformHierarchy* h) {
  h->clear();
  auto& spare = spareHierarchies();
  if (spare.size() < 4096 && h->parent.capacity() <= 1024) {
    spare.push_back(h);
  } else {
    delete h;
  }
}
}  // namespace

namespace detail {

void TransformHierarchy::pointOwners() {
  for (size_t k = 0; k < node.size(); ++k)
    if (Transform* t = node[k].owner) t->world_ = &world[k];
}

uint32_t TransformHierarchy::append(Transform* t, int32_t parentIndex, Node&& cold, const math::Affine& l) {
  const auto index = static_cast<uint32_t>(parent.size());
  if (parent.capacity() == 0) reserve(kFirstCapacity);
  parent.push_back(parentIndex);
  stamp.push_back(kDirty);
  marked.push_back(index);
  local.push_back(l);
  const Mat4* before = world.data();
  world.emplace_back(1.f);
  if (world.data() != before) pointOwners();
  node.push_back(std::move(cold));
  node.back().owner = t;
  t->h_ = this;
  t->world_ = &world[index];
  if (index < dirtyFrom) setDirtyFrom(index);
  return index;
}

void TransformHierarchy::reserve(size_t n) {
  parent.reserve(n);
  stamp.reserve(n);
  local.reserve(n);
  world.reserve(n);
  node.reserve(n);
  pointOwners();
}

void TransformHierarchy::validate() {
  const uint64_t epoch = ++transformEpoch;
  const size_t n = parent.size();
  const int32_t* par = parent.data();
  uint64_t* st = stamp.data();
  const math::Affine* loc = local.data();
  Mat4* w = world.data();
  size_t k = dirtyFrom;
  if (k == 0 && st[0] == kDirty) {
    // The root moved: every node recomputes, with no per-node checks, and the stamps stay as they are:
    // the whole-block stamp now stands for all of them. Only the marks need clearing.
    w[0] = loc[0].toMat4();
    for (k = 1; k < n; ++k) math::multiply(w[static_cast<size_t>(par[k])], loc[k], w[k]);
    for (const uint32_t m : marked) st[m] = 0;
    wholeStamp = epoch;
  } else {
    if (k == 0) k = 1;  // a clean root stays as it is
    const uint64_t whole = wholeStamp;
    for (; k < n; ++k) {
      const auto p = static_cast<size_t>(par[k]);
      // A parent is valid here (it came first), so its stamp is a pass, never kDirty.
      const uint64_t sp = st[p] > whole ? st[p] : whole;
      if (st[k] == kDirty || sp > (st[k] > whole ? st[k] : whole)) {
        math::multiply(w[p], loc[k], w[k]);
        st[k] = epoch;
      }
    }
  }
  marked.clear();
  changedAt = epoch;
  setDirtyFrom(kClean);
}

void TransformHierarchy::compact() {
  const size_t n = parent.size();
  std::vector<int32_t> to(n, -1);
  uint32_t newDirty = kClean;
  marked.clear();
  size_t out = 0;
  for (size_t k = 0; k < n; ++k) {
    Transform* t = node[k].owner;
    if (!t) continue;
    if (k >= dirtyFrom && newDirty == kClean) newDirty = static_cast<uint32_t>(out);
    to[k] = static_cast<int32_t>(out);
    // A survivor's parent survives too: freeing or moving a transform takes its subtree with it.
    parent[out] = parent[k] < 0 ? -1 : to[static_cast<size_t>(parent[k])];
    stamp[out] = stamp[k];
    if (stamp[out] == kDirty) marked.push_back(static_cast<uint32_t>(out));
    local[out] = local[k];
    world[out] = world[k];
    if (out != k) node[out] = std::move(node[k]);
    t->world_ = &world[out];
    ++out;
  }
  parent.resize(out);
  stamp.resize(out);
  local.resize(out);
  world.resize(out);
  node.resize(out);
  setDirtyFrom(marked.empty() ? kClean : newDirty);
  freed = 0;
}

void TransformHierarchy::clear() {
  parent.clear();
  stamp.clear();
  local.clear();
  world.clear();
  node.clear();
  marked.clear();
  wholeStamp = 0;
  setDirtyFrom(kClean);
  freed = 0;
}

}  // namespace detail

// The handle stays three words (vtable, block, world matrix): a walk over handles streams 24 bytes each.
static_assert(sizeof(Transform) == 3 * sizeof(void*));

void* Transform::operator new(size_t size) {
  return size == sizeof(Transform) ? pool().allocate() : ::operator new(size);
}
void Transform::operator delete(void* p, size_t size) {
  if (size == sizeof(Transform))
    pool().release(p);
  else
    ::operator delete(p);
}

// ---- life and storage ----

Transform::Transform(Object* owner) {
  detail::TransformHierarchy::Node cold;
  cold.object = owner;
  takeHierarchy()->append(this, -1, std::move(cold), math::Affine{});
}

Transform::~Transform() {
  // Normally children go first (a destroyed subtree is freed children first); any still here become
  // roots of their own, so that nothing keeps pointing at this one. Each move may compact this block.
  if (const auto& own = block().node[index()].children) {
    const auto kids = *own;
    for (Transform* c : kids) c->detachFromParent();
  }
  if (Transform* p = parent()) {
    auto& sib = p->ownChildren();
    auto it = std::find(sib.rbegin(), sib.rend(), this);  // children are freed last one first
    if (it != sib.rend()) sib.erase(std::next(it).base());
  }
  detail::TransformHierarchy* h = &block();
  auto& cold = h->node[index()];
  cold.owner = nullptr;
  cold.children.reset();
  if (++h->freed == h->size())
    giveBack(h);
  else if (h->freed * 2 > h->size())
    h->compact();
}

const std::vector<Transform*>& Transform::children() const {
  static const std::vector<Transform*> none;
  const auto& kids = block().node[index()].children;
  return kids ? *kids : none;
}

std::vector<Transform*>& Transform::ownChildren() {
  auto& kids = block().node[index()].children;
  if (!kids) kids = std::make_unique<std::vector<Transform*>>();
  return *kids;
}

void Transform::moveSubtree(Transform* newParent) {
  detail::TransformHierarchy* from = &block();
  detail::TransformHierarchy* to = newParent ? &newParent->block() : nullptr;
  const uint32_t first = index();
  const int32_t parentIndex = newParent ? static_cast<int32_t>(newParent->index()) : -1;
  if (to == from && parentIndex < static_cast<int32_t>(first)) {
    // The new parent already comes first: the order holds as it is.
    from->parent[first] = parentIndex;
    from->markDirty(first);
    return;
  }
  if (!to && first == 0) return;  // already the root of its block
  if (!to) to = takeHierarchy();
  // The subtree's nodes in block order: those after `first` whose parent is in it.
  const size_t n = from->size();
  std::vector<int32_t> moved(n - first, -1);  // new index in `to` by old offset
  for (size_t k = first; k < n; ++k) {
    Transform* t = from->node[k].owner;
    const int32_t p = from->parent[k];
    const bool inside = k == first || (p >= static_cast<int32_t>(first) && moved[static_cast<size_t>(p) - first] >= 0);
    if (!inside || !t) continue;
    const int32_t newParentIndex = k == first ? parentIndex : moved[static_cast<size_t>(p) - first];
    // Taken out before the append: `to` may be `from`, whose arrays the append can move.
    detail::TransformHierarchy::Node cold = std::move(from->node[k]);
    from->node[k].owner = nullptr;
    const math::Affine local = from->local[k];
    const uint32_t at = to->append(t, newParentIndex, std::move(cold), local);
    moved[k - first] = static_cast<int32_t>(at);
    ++from->freed;
  }
  if (from->freed == from->size())
    giveBack(from);
  else if (from->freed * 2 > from->size())
    from->compact();
}

void Transform::attachAtCreation(Transform* newParent) {
  detail::sceneStructureChanged();
  newParent->ownChildren().push_back(this);
  moveSubtree(newParent);
  onParentChanged();
}

void Transform::detachFromParent() {
  Transform* p = parent();
  if (!p) return;
  detail::sceneStructureChanged();
  auto& sib = p->ownChildren();
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  moveSubtree(nullptr);
}

void Transform::setLocalMatrix() {
  detail::TransformHierarchy& h = block();
  const auto& p = h.node[index()].pose;
  h.local[index()] = math::Affine::fromTrs(p.position, p.rotation, p.scale);
  h.markDirty(index());
}

const Quat& Transform::cachedRotation() const {
  localToWorldMatrix();
  detail::TransformHierarchy& h = block();
  const uint64_t stamp = h.stampOf(index());
  if (h.node[index()].rotation.stamp != stamp) {
    const Quat local = h.node[index()].pose.rotation;
    const Transform* p = parent();
    // Written after the parent's walk, through a fresh look-up rather than a reference taken before it.
    const Quat world = p ? p->cachedRotation() * local : local;
    h.node[index()].rotation = {world, stamp};
  }
  return h.node[index()].rotation.rotation;
}

void Transform::validateRotation() const { cachedRotation(); }

void Transform::setLocalPosition(const Vec3& p) {
  block().node[index()].pose.position = p;
  setLocalMatrix();
}
void Transform::setLocalRotation(const Quat& q) {
  block().node[index()].pose.rotation = glm::normalize(q);
  setLocalMatrix();
}
void Transform::setLocalScale(const Vec3& s) {
  block().node[index()].pose.scale = s;
  setLocalMatrix();
}
Vec3 Transform::localEulerAngles() const { return math::toEuler(localRotation()); }
void Transform::setLocalEulerAngles(const Vec3& d) { setLocalRotation(math::euler(d)); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }
Quat Transform::rotation() const { return cachedRotation(); }
Vec3 Transform::lossyScale() const {
  const Mat4& w = localToWorldMatrix();
  return {glm::length(Vec3(w[0])), glm::length(Vec3(w[1])), glm::length(Vec3(w[2]))};
}
Vec3 Transform::eulerAngles() const { return math::toEuler(rotation()); }

void Transform::setPosition(const Vec3& p) {
  if (Transform* parent = this->parent()) {
    setLocalPosition(Vec3(glm::inverse(parent->localToWorldMatrix()) * Vec4(p, 1)));
  } else {
    setLocalPosition(p);
  }
}
void Transform::setRotation(const Quat& q) {
  if (Transform* parent = this->parent()) {
    setLocalRotation(glm::inverse(parent->rotation()) * q);
  } else {
    setLocalRotation(q);
  }
}
void Transform::setEulerAngles(const Vec3& d) { setRotation(math::euler(d)); }
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}
void Transform::translate(const Vec3& delta, Space space) {
  if (space == Space::Self)
    setPosition(position() + rotation() * delta);
  else
    setPosition(position() + delta);
}
void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  Quat r = math::euler(eulerDegrees);
  if (space == Space::Self)
    setLocalRotation(localRotation() * r);
  else
    setRotation(r * rotation());
}
void Transform::lookAt(const Vec3& worldPoint, const Vec3& up) {
  Vec3 dir = worldPoint - position();
  if (glm::length(dir) < math::kEpsilon) return;
  setRotation(math::lookRotation(dir, up));
}

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::transformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0)); }

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent()) return;
  // A transform can't go under itself or its own descendants.
  for (Transform* p = newParent; p; p = p->parent())
    if (p == this) return;
  detail::sceneStructureChanged();
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Object& self = object();
  Scene* ownScene = self.scene();
  ObjectStore::detachRoot(self);
  if (Transform* old = parent()) {
    auto& sib = old->ownChildren();
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  moveSubtree(newParent);
  if (newParent) {
    newParent->ownChildren().push_back(this);
    ObjectStore::adoptScene(self, newParent->object().scene());
  } else {
    // A child taken out of its parent stays in its own scene.
    ObjectStore::attachRoot(self, ownScene);
  }
  markDirty();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    if (newParent) {
      Vec3 ps = newParent->lossyScale();
      auto safe = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
      setLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
    } else {
      setLocalScale(ws);
    }
  }
  onParentChanged();
  self.refreshActive(newParent ? newParent->object().activeInHierarchy() : true);
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children())
      if (c->object().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
  Transform* p = parent();
  if (!p) return ObjectStore::rootIndex(object());
  const auto& list = p->children();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::setSiblingIndex(int index) {
  Transform* p = parent();
  if (!p) {
    ObjectStore::setRootIndex(object(), index);
    return;
  }
  // Only the child list changes: the block order needs parents first, not siblings in order.
  detail::sceneStructureChanged();
  auto& sib = p->ownChildren();
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  onParentChanged();
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

}  // namespace engine

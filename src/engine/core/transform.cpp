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

Transform::~Transform() = default;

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
  static auto* p = new TransformPool;
  return *p;
}
}  // namespace

void* Transform::operator new(size_t size, std::align_val_t align) {
  return size == sizeof(Transform) ? pool().allocate() : ::operator new(size, align);
}
void Transform::operator delete(void* p, size_t size, std::align_val_t align) {
  if (size == sizeof(Transform))
    pool().release(p);
  else
    ::operator delete(p, align);
}

void Transform::markDirty() {
  worldStamp_ = 0;
  ++detail::transformEpoch;
}

void Transform::validateSlow() const {
  const uint64_t epoch = detail::transformEpoch;
  // Ancestors not yet validated in this epoch, nearest first; validated top-down without recursion so
  // that a deep chain cannot exhaust the stack. Main thread only, so one scratch list serves.
  static auto& chain = *new std::vector<const Transform*>;  // never destroyed, like the pool
  chain.clear();
  for (const Transform* t = this; t && t->validatedEpoch_ != epoch; t = t->parent_) chain.push_back(t);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Transform* t = *it;
    if (t->worldStamp_ == 0 || (t->parent_ && t->parent_->worldStamp_ > t->worldStamp_)) t->recompute(epoch);
    t->validatedEpoch_ = epoch;
  }
}

void Transform::validateRotation() const {
  validate();
  if (rotationStamp_ == worldStamp_) return;
  worldRotation_ = parent_ ? (parent_->validateRotation(), parent_->worldRotation_ * localRotation_) : localRotation_;
  rotationStamp_ = worldStamp_;
}

uint64_t Transform::worldVersion() const {
  validate();
  return worldStamp_;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  rebuildLocal();
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  rebuildLocal();
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  rebuildLocal();
  markDirty();
}
Vec3 Transform::localEulerAngles() const { return math::toEuler(localRotation_); }
void Transform::setLocalEulerAngles(const Vec3& d) { setLocalRotation(math::euler(d)); }

Vec3 Transform::position() const {
  validate();
  return Vec3(world_[3]);
}
Quat Transform::rotation() const {
  validateRotation();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  validate();
  return {glm::length(Vec3(world_[0])), glm::length(Vec3(world_[1])), glm::length(Vec3(world_[2]))};
}
Vec3 Transform::eulerAngles() const { return math::toEuler(rotation()); }

void Transform::setPosition(const Vec3& p) {
  if (parent_) {
    setLocalPosition(Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1)));
  } else {
    setLocalPosition(p);
  }
}
void Transform::setRotation(const Quat& q) {
  if (parent_) {
    setLocalRotation(glm::inverse(parent_->rotation()) * q);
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
    setLocalRotation(localRotation_ * r);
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

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::detachFromParent() {
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
  }
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A transform can't go under itself or its own descendants.
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Object& self = object();
  Scene* ownScene = self.scene();
  ObjectStore::detachRoot(self);
  detachFromParent();
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(this);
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
    for (Transform* c : cur->children_)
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
  if (!parent_) return ObjectStore::rootIndex(object());
  const auto& list = parent_->children_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return 0;
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) {
    ObjectStore::setRootIndex(object(), index);
    return;
  }
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  onParentChanged();
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

}  // namespace engine

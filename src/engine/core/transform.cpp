#include "engine/core/transform.hpp"

#include <algorithm>
#include <memory>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/matrix.hpp>

#include "engine/core/object.hpp"
#include "engine/core/object_store.hpp"

namespace engine {

Transform::~Transform() = default;

namespace {
// Fixed-size slots carved from large blocks, reused through a free list; main thread only.
class TransformPool {
 public:
  void* allocate() {
    if (free_) {
      Slot* s = free_;
      free_ = s->next;
      return s;
    }
    if (used_ == kPerBlock || blocks_.empty()) {
      blocks_.push_back(std::make_unique<Slot[]>(kPerBlock));
      used_ = 0;
    }
    return &blocks_.back()[used_++];
  }
  void release(void* p) {
    auto* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
  }

 private:
  union Slot {
    Slot* next;
    alignas(Transform) unsigned char bytes[sizeof(Transform)];
  };
  static constexpr size_t kPerBlock = 1024;
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  size_t used_ = 0;
  Slot* free_ = nullptr;
};
TransformPool& pool() {
  static TransformPool p;
  return p;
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
  worldDirty_ = true;
  ++detail::transformEpoch;
}

void Transform::validateSlow() const {
  const uint64_t epoch = detail::transformEpoch;
  if (validatedEpoch_ == epoch) return;
  uint64_t parentStamp = 0;
  if (parent_) {
    if (parent_->validatedEpoch_ != epoch) parent_->validate();
    parentStamp = parent_->worldStamp_;
  }
  // Reparenting marks the transform dirty, so the parent's stamp alone tells a changed parent pose.
  if (worldDirty_ || parentStamp != parentStampSeen_) [[likely]] {
    if (localDirty_) {
      local_ = math::trs(localPosition_, localRotation_, localScale_);
      localDirty_ = false;
    }
    world_ = parent_ ? parent_->world_ * local_ : local_;
    parentStampSeen_ = parentStamp;
    worldDirty_ = false;
    worldStamp_ = epoch;
  }
  validatedEpoch_ = epoch;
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
  localDirty_ = true;
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  localDirty_ = true;
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  localDirty_ = true;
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

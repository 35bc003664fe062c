#pragma once
// Transform: local pose, parent and ordered children, world pose cached and validated lazily.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "engine/core/affine.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Object;

namespace detail {
// Bumped by every local pose change anywhere; a transform validated in the current epoch is fresh.
inline uint64_t transformEpoch = 1;
}  // namespace detail

enum class Space { World, Self };

// Cache-line aligned, with the fields a world-pose validation touches first: header, world matrix and
// local matrix fill the first 144 bytes, three lines, and the rest stays cold.
class alignas(64) Transform {
 public:
  explicit Transform(Object* owner) : owner_(owner) {}
  virtual ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return *owner_; }

  // Local pose, relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(const Vec3& degrees);

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void lookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;

  const Mat4& localToWorldMatrix() const {
    if (validatedEpoch_ != detail::transformEpoch) validate();
    return world_;
  }
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const;  // rotation only
  Vec3 inverseTransformDirection(const Vec3& world) const;
  Vec3 transformVector(const Vec3& local) const;  // rotation and scale

  // Hierarchy. Children keep their order; the sibling index is the draw/update order.
  Transform* parent() const { return parent_; }
  Transform* root();
  void setParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Transform* child(size_t index) const { return children_.at(index); }
  Transform* find(std::string_view path) const;  // "a/b/c" by child names
  int siblingIndex() const;
  void setSiblingIndex(int index);  // clamped into range
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  bool isChildOf(const Transform* ancestor) const;

  // Bumped on every change of this transform's world pose (own or a parent's); lets caches notice.
  uint64_t worldVersion() const;

  // Plain transforms come from a pooled arena so hierarchies walk contiguous memory.
  static void* operator new(size_t size, std::align_val_t align);
  static void operator delete(void* p, size_t size, std::align_val_t align);

 protected:
  // Subclasses (rect transforms) hear about hierarchy changes.
  virtual void onParentChanged() {}
  void markDirty();

 private:
  friend class Object;
  friend class ObjectStore;
  // The common case (the parent already validated in this epoch) runs inline; the rest walks up.
  void validate() const {
    const uint64_t epoch = detail::transformEpoch;
    if (validatedEpoch_ == epoch) return;
    if (parent_ && parent_->validatedEpoch_ != epoch) {
      validateSlow();
      return;
    }
    if (worldStamp_ == 0 || (parent_ && parent_->worldStamp_ > worldStamp_)) recompute(epoch);
    validatedEpoch_ = epoch;
  }
  void recompute(uint64_t epoch) const {
    if (parent_)
      math::multiply(parent_->world_, local_, world_);
    else
      world_ = local_.toMat4();
    worldStamp_ = epoch;
  }
  void validateSlow() const;
  void validateRotation() const;
  void rebuildLocal() { local_ = math::Affine::fromTrs(localPosition_, localRotation_, localScale_); }
  void detachFromParent();

  // World poses are validated lazily: any pose change bumps a global epoch; a read revalidates the
  // chain up to the root once per epoch and recomputes where the transform was marked (stamp 0) or its
  // parent recomputed after it did. Setting a pose is O(1), with no subtree walk. The local matrix is
  // rebuilt when the local pose is set, as a 3x4 affine matrix: smaller and cheaper to multiply.
  Transform* parent_ = nullptr;
  mutable uint64_t validatedEpoch_ = 0;
  mutable uint64_t worldStamp_ = 0;  // the epoch of the last recompute; 0 = must recompute
  mutable Mat4 world_{1.f};
  math::Affine local_;
  // Cold: read only when a pose is set or a rotation asked for.
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable uint64_t rotationStamp_ = 0;  // the world stamp worldRotation_ was made for
  Object* owner_;
  std::vector<Transform*> children_;
};

}  // namespace engine

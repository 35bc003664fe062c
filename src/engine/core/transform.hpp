#pragma once
// Transform: local pose, parent and ordered children, world pose cached and validated lazily.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/affine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform_hierarchy.hpp"

namespace engine {

class Object;

enum class Space { World, Self };

// A handle into its root's dense arrays (transform_hierarchy.hpp): its block and its world matrix, 24
// bytes with the vtable, so that a walk over many transforms touches little besides those arrays.
// Transforms of one root share one block of arrays in hierarchy order; re-parenting moves the subtree's
// entries behind its new parent's block. Everything else a transform keeps (its object, children, local
// pose) lives in the block.
class Transform {
 public:
  explicit Transform(Object* owner);
  virtual ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return *block().node[index()].object; }

  // Local pose, relative to the parent.
  Vec3 localPosition() const { return block().node[index()].pose.position; }
  Quat localRotation() const { return block().node[index()].pose.rotation; }
  Vec3 localScale() const { return block().node[index()].pose.scale; }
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

  // The common read (no block anywhere has a recompute pending) is one global check and the matrix:
  // no look at the block.
  const Mat4& localToWorldMatrix() const {
    if (detail::dirtyTransformBlocks != 0) [[unlikely]] {
      detail::TransformHierarchy& h = block();
      if (h.dirtyFrom <= index()) h.validate();
    }
    return *world_;
  }
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const;  // rotation only
  Vec3 inverseTransformDirection(const Vec3& world) const;
  Vec3 transformVector(const Vec3& local) const;  // rotation and scale

  // Hierarchy. Children keep their order; the sibling index is the draw/update order.
  Transform* parent() const {
    const detail::TransformHierarchy& h = block();
    const int32_t p = h.parent[index()];
    return p < 0 ? nullptr : h.node[static_cast<size_t>(p)].owner;
  }
  Transform* root() { return block().node[0].owner; }
  void setParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const;
  size_t childCount() const {
    const auto& kids = block().node[index()].children;
    return kids ? kids->size() : 0;
  }
  Transform* child(size_t index) const { return children().at(index); }
  Transform* find(std::string_view path) const;  // "a/b/c" by child names
  int siblingIndex() const;
  void setSiblingIndex(int index);  // clamped into range
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  bool isChildOf(const Transform* ancestor) const;

  // Bumped on every change of this transform's world pose (own or a parent's); lets caches notice.
  uint64_t worldVersion() const {
    localToWorldMatrix();
    return block().stampOf(index());
  }

  // The block this transform's world pose lives in (identity and `worldChangeStamp()` only): a cache
  // of many poses asks each block once instead of each pose. It stays the same while no transform is
  // made, freed or re-parented, i.e. while detail::sceneStructureVersion holds.
  detail::TransformHierarchy& worldBlock() const { return block(); }

  // Plain transforms come from a pooled arena so that handles walked in creation order stream.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

 protected:
  // Subclasses (rect transforms) hear about hierarchy changes.
  virtual void onParentChanged() {}
  void markDirty() { block().markDirty(index()); }

 private:
  friend class Object;
  friend class ObjectStore;
  friend class detail::TransformHierarchy;
  void validateRotation() const;
  const Quat& cachedRotation() const;
  void setLocalMatrix();
  std::vector<Transform*>& ownChildren();
  // Leaves the parent's child list and becomes the root of its own block.
  void detachFromParent();
  // A new object's transform joins its parent (no pose kept, no notification but onParentChanged).
  void attachAtCreation(Transform* parent);
  // Moves this transform's subtree behind `parent` (or into a block of its own when null).
  void moveSubtree(Transform* parent);

  detail::TransformHierarchy& block() const { return *h_; }

  // Position in the block's arrays, from the world matrix's place in them.
  uint32_t index() const { return static_cast<uint32_t>(world_ - h_->world.data()); }

  detail::TransformHierarchy* h_ = nullptr;
  // This transform's entry in its block's world matrices; its index in every array of the block. The
  // block keeps it right when its arrays grow, compact or the transform moves to another block.
  Mat4* world_ = nullptr;
};

}  // namespace engine

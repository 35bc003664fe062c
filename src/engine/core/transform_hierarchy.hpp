#pragma once
// The dense storage behind the transforms of one root: local matrices, world matrices, parent indices
// and stamps in parallel arrays, in hierarchy order (every parent before its children). Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/affine.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Object;
class Transform;

namespace detail {
// Bumped by every validation pass; a world matrix's stamp is the pass that last computed it.
inline uint64_t transformEpoch = 1;
// Blocks with a recompute pending. While none is, a read of a world matrix needs no look at its block's
// state: the common read (everything valid) is one check of this and the matrix itself.
inline uint32_t dirtyTransformBlocks = 0;

// Whole cache lines for arrays of matrices: a 64-byte matrix then fills one line instead of straddling two.
template <class T>
struct LineAligned {
  using value_type = T;
  LineAligned() = default;
  template <class U>
  LineAligned(const LineAligned<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{64})); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t{64}); }
  template <class U>
  bool operator==(const LineAligned<U>&) const {
    return true;
  }
};

class TransformHierarchy {
 public:
  // The stamp of an entry that must recompute; looked for by name, never compared as a pass.
  static constexpr uint64_t kDirty = ~uint64_t{0};
  static constexpr uint32_t kClean = 0xffffffffu;

  TransformHierarchy() = default;
  TransformHierarchy(const TransformHierarchy&) = delete;
  TransformHierarchy& operator=(const TransformHierarchy&) = delete;

  // Hot: read by every validation pass.
  std::vector<int32_t> parent;  // index in these arrays, -1 for the root at 0
  // Pass that computed the world matrix, unless the pass that recomputed the whole block came later
  // (`wholeStamp`): that pass writes no stamps, so a moved root streams only the matrices.
  std::vector<uint64_t> stamp;
  std::vector<math::Affine> local;
  std::vector<Mat4, LineAligned<Mat4>> world;
  uint64_t wholeStamp = 0;
  // Nothing before this index needs a recompute; kClean when nothing does. Written through
  // setDirtyFrom only, which keeps dirtyTransformBlocks.
  uint32_t dirtyFrom = kClean;
  // The pass that last recomputed any world matrix of this block.
  uint64_t changedAt = 0;

  // Cold.
  struct Pose {
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    Vec3 scale{1.f};
  };
  struct RotationCache {
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    uint64_t stamp = 0;  // the world stamp the rotation was made for
  };
  struct Node {
    Transform* owner = nullptr;  // nullptr: freed, dropped at the next compaction
    Object* object = nullptr;
    std::unique_ptr<std::vector<Transform*>> children;  // made on the first child
    Pose pose;
    RotationCache rotation;
  };
  std::vector<Node> node;
  std::vector<uint32_t> marked;  // entries whose stamp is kDirty, so a whole pass can clear just them
  uint32_t freed = 0;

  size_t size() const { return parent.size(); }
  // The world stamp of a valid entry.
  uint64_t stampOf(uint32_t index) const {
    const uint64_t s = stamp[index];
    return s > wholeStamp ? s : wholeStamp;
  }
  void setDirtyFrom(uint32_t index) {
    if ((dirtyFrom == kClean) != (index == kClean)) {
      if (index == kClean)
        --dirtyTransformBlocks;
      else
        ++dirtyTransformBlocks;
    }
    dirtyFrom = index;
  }
  void markDirty(uint32_t index) {
    if (stamp[index] != kDirty) {
      stamp[index] = kDirty;
      marked.push_back(index);
    }
    if (index < dirtyFrom) setDirtyFrom(index);
  }
  // Runs the pending recompute, then tells when any world matrix here last changed: a cache of many
  // poses in one block stands while this stays the value it was filled under.
  uint64_t worldChangeStamp() {
    if (dirtyFrom != kClean) validate();
    return changedAt;
  }
  // One linear pass from the first dirty node to the end: parents come first, so a node recomputes
  // when it was marked or its parent recomputed after it.
  void validate();

  // Appends `t` (which then points at this block and its new entry) with its cold data.
  uint32_t append(Transform* t, int32_t parentIndex, Node&& cold, const math::Affine& l);
  // A new block makes room for a few at once: most roots carry a handful of children, and arrays that
  // grow one by one scatter over the heap.
  static constexpr size_t kFirstCapacity = 8;
  void reserve(size_t n);
  // Drops freed nodes, keeping the order; renumbers the survivors.
  void compact();
  void clear();

 private:
  // Points every transform at its world matrix again when the arrays moved.
  void pointOwners();
};
}  // namespace detail

}  // namespace engine

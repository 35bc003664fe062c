#pragma once
// The dense storage behind the transforms of one root: local matrices, world matrices, parent indices
// and stamps in parallel arrays, in hierarchy order (every parent before its children). Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/affine.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Transform;

namespace detail {
// Bumped by every validation pass; a world matrix's stamp is the pass that last computed it.
inline uint64_t transformEpoch = 1;

class TransformHierarchy {
 public:
  static constexpr uint32_t kClean = 0xffffffffu;

  // Hot: read by every validation pass.
  std::vector<int32_t> parent;  // index in these arrays, -1 for the root at 0
  std::vector<uint64_t> stamp;  // pass that computed the world matrix; 0 = must recompute
  std::vector<math::Affine> local;
  std::vector<Mat4> world;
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
  std::vector<Pose> pose;
  std::vector<RotationCache> rotation;
  std::vector<Transform*> owner;  // nullptr: freed, dropped at the next compaction

  // Nothing before this index needs a recompute; kClean when nothing does.
  uint32_t dirtyFrom = kClean;
  uint32_t freed = 0;

  size_t size() const { return parent.size(); }
  void markDirty(uint32_t index) {
    stamp[index] = 0;
    if (index < dirtyFrom) dirtyFrom = index;
  }
  // One linear pass from the first dirty node to the end: parents come first, so a node recomputes
  // when it was marked or its parent recomputed after it.
  void validate();

  uint32_t append(Transform* t, int32_t parentIndex, const Pose& p, const math::Affine& l);
  // A new block makes room for a few at once: most roots carry a handful of children, and arrays that
  // grow one by one scatter over the heap.
  static constexpr size_t kFirstCapacity = 8;
  void reserve(size_t n);
  // Drops freed nodes, keeping the order; renumbers the survivors.
  void compact();
  void clear();
};
}  // namespace detail

}  // namespace engine

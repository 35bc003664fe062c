// World poses of 1,000 to 100,000 transforms after their root moves, each then read once: the engine's
// transforms against the same matrix products (a pose matrix times a 3x4 local matrix, as the transforms
// store them) on plain arrays, in one pass with the root outside the loop, and the same reads.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

using namespace engine;

namespace {
constexpr int kFanOut = 4;  // a tree of depth ~7

// Parent of node i in a complete tree with kFanOut children per node.
int parentOf(int i) { return i == 0 ? -1 : (i - 1) / kFanOut; }

Vec3 localPos(int i) { return Vec3(static_cast<float>(i % 7) * 0.1f, 0.5f, static_cast<float>(i % 5) * 0.2f); }
Quat localRot(int i) { return math::euler(Vec3(0, static_cast<float>(i % 360), 0)); }
}  // namespace

static void BM_TransformHierarchy(benchmark::State& state) {
  const int kCount = static_cast<int>(state.range(0));
  log::setEcho(false);
  Engine eng;
  std::vector<Transform*> ts;
  ts.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    int p = parentOf(i);
    Object* o = Object::create("t", p < 0 ? nullptr : ts[p]);
    o->transform().setLocalPosition(localPos(i));
    o->transform().setLocalRotation(localRot(i));
    ts.push_back(&o->transform());
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    ts[0]->setPosition(Vec3(x, 0, 0));
    for (Transform* t : ts) benchmark::DoNotOptimize(t->localToWorldMatrix());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransformHierarchy)->Arg(1000)->Arg(10000)->Arg(100000);

static void BM_TransformHierarchy_Baseline(benchmark::State& state) {
  const int kCount = static_cast<int>(state.range(0));
  std::vector<math::Affine> local(kCount);
  std::vector<Mat4> world(kCount);
  std::vector<int> parent(kCount);
  for (int i = 0; i < kCount; ++i) {
    parent[i] = parentOf(i);
    local[i] = math::Affine::fromTrs(localPos(i), localRot(i), Vec3(1));
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    local[0] = math::Affine::fromTrs(Vec3(x, 0, 0), localRot(0), Vec3(1));
    world[0] = local[0].toMat4();
    // Parents precede children in the array, so one pass is enough.
    for (int i = 1; i < kCount; ++i) math::multiply(world[parent[i]], local[i], world[i]);
    // Each world matrix handed to its reader, as the measured case reads each transform's.
    for (const Mat4& w : world) benchmark::DoNotOptimize(w);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransformHierarchy_Baseline)->Arg(1000)->Arg(10000)->Arg(100000);

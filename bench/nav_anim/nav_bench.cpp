// Path queries across a 200 m level with 20 links: our wrapper against Detour called directly.
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <stdexcept>

#include "engine/nav/nav_mesh.hpp"

using engine::Mat4;
using engine::Vec3;
using namespace engine::nav;

namespace {

constexpr int kFloors = 21;
constexpr float kGap = 1.5f;
// The 21 floors and 20 gaps fill 200 m: (200 - 20 * 1.5) / 21 is about 8.1 m per floor.
constexpr float kFloorLength = (200.f - (kFloors - 1) * kGap) / kFloors;

// Built on the first call and shared by both benchmarks, which call it before their loops so that
// the build is not timed.
const NavMesh& level() {
  static std::unique_ptr<NavMesh> mesh = [] {
    NavGeometry g;
    std::vector<NavLinkDesc> links;
    for (int i = 0; i < kFloors; ++i) {
      const float z0 = i * (kFloorLength + kGap);
      // Floors wander sideways so paths have corners.
      const float x = (i % 3 - 1) * 2.f;
      g.addBox(Mat4(1.f), Vec3(x, -0.1f, z0 + kFloorLength / 2), Vec3(8, 0.2f, kFloorLength));
      if (i + 1 < kFloors) {
        const float xn = ((i + 1) % 3 - 1) * 2.f;
        NavLinkDesc l;
        // The link runs midway between the two floors' centres and reaches 0.2 m onto both,
        // spanning 1.9 m. Between floors at x = 2 and x = -2 it lies at x = 0, within both.
        l.start = Vec3((x + xn) / 2, 0, z0 + kFloorLength - 0.2f);
        l.end = Vec3((x + xn) / 2, 0, z0 + kFloorLength + kGap + 0.2f);
        l.radius = 0.5f;
        l.userId = static_cast<uint32_t>(i + 1);
        links.push_back(l);
      }
    }
    NavBuildSettings s;
    s.agentRadius = 0.4f;
    std::string error;
    auto m = NavMesh::build(g, links, s, &error);
    if (!m) throw std::runtime_error(error);
    return m;
  }();
  return *mesh;
}

const Vec3 kFrom(0, 0, 1), kTo(0, 0, 199);

void BM_NavPath(benchmark::State& state) {
  const NavMesh& mesh = level();
  NavPath path;
  for (auto _ : state) {
    mesh.findPath(kFrom, kTo, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  // A partial path would time a shorter route than the one intended, so it is reported as an
  // error.
  if (!path.found || path.partial) state.SkipWithError("no full path");
  state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavPath);

void BM_NavPath_Baseline(benchmark::State& state) {
  const NavMesh& mesh = level();
  // Borrows the wrapper's own query and filter, so both cases search the same mesh under the same
  // rules.
  dtNavMeshQuery* q = mesh.query();
  const dtQueryFilter* f = &mesh.filter();
  const float ext[3] = {2, 4, 2};
  dtPolyRef polys[1024], refs[256];
  float pts[256 * 3];
  unsigned char flags[256];
  int n = 0;
  for (auto _ : state) {
    dtPolyRef s = 0, e = 0;
    float sp[3], ep[3];
    q->findNearestPoly(&kFrom.x, ext, f, &s, sp);
    q->findNearestPoly(&kTo.x, ext, f, &e, ep);
    int np = 0;
    // The polygon corridor must come first: the straight-path step takes its corners from polys
    // and np.
    q->findPath(s, e, sp, ep, f, polys, &np, 1024);
    q->findStraightPath(sp, ep, polys, np, pts, flags, refs, &n, 256, 0);
    benchmark::DoNotOptimize(pts);
  }
  state.counters["corners"] = n;
}
BENCHMARK(BM_NavPath_Baseline);

}  // namespace

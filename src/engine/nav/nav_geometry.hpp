#pragma once
// Walkable geometry and link ends gathered for one navigation mesh build (world space, +Y up).
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::nav {

struct NavGeometry {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle, top faces wound to face +Y

  // An axis-aligned box in the local space of `world` (centre and full size).
  void addBox(const Mat4& world, const Vec3& center, const Vec3& size);
  // A wedge: footprint `size.x` by `size.z`, rising from 0 at local -z to `size.y` at local +z.
  void addRamp(const Mat4& world, const Vec3& center, const Vec3& size);
  bool empty() const { return tris.empty(); }
  int vertexCount() const { return static_cast<int>(verts.size() / 3); }
  int triangleCount() const { return static_cast<int>(tris.size() / 3); }

 private:
  int addVertex(const Mat4& world, const Vec3& local);
  void addQuad(int a, int b, int c, int d);  // a b c d counter-clockwise seen from outside
};

// A link between two points of the mesh, crossed off the mesh.
struct NavLinkDesc {
  Vec3 start{0.f};
  Vec3 end{0.f};
  float radius = 0.5f;  // how far from each end the mesh may lie
  bool bidirectional = true;
  uint32_t userId = 0;
};

}  // namespace engine::nav

#include "engine/nav/nav_geometry.hpp"

#include <glm/mat4x4.hpp>

namespace engine::nav {

int NavGeometry::addVertex(const Mat4& world, const Vec3& local) {
  Vec4 w = world * Vec4(local, 1.f);
  verts.insert(verts.end(), {w.x, w.y, w.z});
  return vertexCount() - 1;
}

void NavGeometry::addQuad(int a, int b, int c, int d) {
  // Recast's slope test takes cross(v1 - v0, v2 - v0) as the face normal.
  tris.insert(tris.end(), {a, b, c, a, c, d});
}

void NavGeometry::addBox(const Mat4& world, const Vec3& center, const Vec3& size) {
  const Vec3 h = size * 0.5f;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    Vec3 p(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    v[i] = addVertex(world, center + p);
  }
  // Corners: bit 0 = +x, bit 1 = +y, bit 2 = +z. Each quad counter-clockwise seen from outside.
  addQuad(v[2], v[6], v[7], v[3]);  // top (+y)
  addQuad(v[0], v[1], v[5], v[4]);  // bottom
  addQuad(v[0], v[2], v[3], v[1]);  // -z
  addQuad(v[4], v[5], v[7], v[6]);  // +z
  addQuad(v[0], v[4], v[6], v[2]);  // -x
  addQuad(v[1], v[3], v[7], v[5]);  // +x
}

void NavGeometry::addRamp(const Mat4& world, const Vec3& center, const Vec3& size) {
  const float hx = size.x * 0.5f, hz = size.z * 0.5f;
  const float y0 = center.y, y1 = center.y + size.y;
  auto P = [&](float x, float y, float z) { return addVertex(world, Vec3(center.x + x, y, center.z + z)); };
  int b0 = P(-hx, y0, -hz), b1 = P(hx, y0, -hz), b2 = P(hx, y0, hz), b3 = P(-hx, y0, hz);
  int t2 = P(hx, y1, hz), t3 = P(-hx, y1, hz);
  addQuad(b0, t3, t2, b1);  // sloped top
  addQuad(b0, b1, b2, b3);  // bottom, faces down
  addQuad(b3, b2, t2, t3);  // +z wall
  auto tri = [&](int a, int b, int c) { tris.insert(tris.end(), {a, b, c}); };
  tri(b0, b3, t3);  // -x side
  tri(b1, t2, b2);  // +x side
}

}  // namespace engine::nav

/*
 * Builds each primitive's vertices and indices on the CPU from a few generators: flat quads, rings
 * swept around Y, and flat discs. The generators append to the same MeshData and offset their
 * indices by the vertices already there, so makeShape can combine a side and its caps into one
 * mesh. Swept shapes list their rings from bottom to top.
 */
#include "engine/render/gl/meshes.hpp"

#include <cmath>

namespace engine::render {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 16;  // around the axis; software GL pays per triangle

// Each quad gets its own four vertices, so neighbouring faces don't share normals and edges stay
// hard.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (Vec3 p : {a, b, c, d}) m.vertices.push_back({p, n});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData box() {
  MeshData m;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.f, 1.f}) {
      // For axis 0 and s = 1 the normal is (1, 0, 0), u runs along Y and v along Z, and the first
      // corner is (0.5, -0.5, -0.5).
      Vec3 n{0.f};
      n[axis] = s;
      Vec3 u{0.f}, v{0.f};
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      Vec3 c = n * h;
      quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
  return m;
}

// A surface of revolution around Y from a profile of (radius, y, normal radial, normal y) rings.
struct Ring {
  float r, y, nr, ny;
};
void lathe(MeshData& m, const std::vector<Ring>& rings) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (auto& ring : rings)
    for (int i = 0; i <= kSegments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / kSegments;
      float c = std::cos(a), s = std::sin(a);
      m.vertices.push_back({{ring.r * c, ring.y, ring.r * s}, math::normalize({ring.nr * c, ring.ny, ring.nr * s})});
    }
  const uint32_t stride = kSegments + 1;
  for (uint32_t r = 0; r + 1 < rings.size(); ++r)
    for (uint32_t i = 0; i < kSegments; ++i) {
      uint32_t a = base + r * stride + i, b = a + 1, c = a + stride, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

void disc(MeshData& m, float y, float r, float ny) {
  auto center = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, ny, 0}});
  for (int i = 0; i <= kSegments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / kSegments;
    m.vertices.push_back({{r * std::cos(a), y, r * std::sin(a)}, {0, ny, 0}});
  }
  for (uint32_t i = 0; i < kSegments; ++i) m.indices.insert(m.indices.end(), {center, center + 1 + i, center + 2 + i});
}

// Hemisphere rings of radius r centred at y0, from the pole (dir = +1 top, -1 bottom) to the equator.
void hemisphere(std::vector<Ring>& rings, float r, float y0, float dir, bool fromPole) {
  const int steps = kSegments / 4;
  for (int k = 0; k <= steps; ++k) {
    // Counting from the pole or back to it lets two halves join at their equators with heights
    // still rising.
    int j = fromPole ? k : steps - k;
    float phi = kPi / 2 * static_cast<float>(j) / steps;  // 0 at the pole
    float nr = std::sin(phi), ny = std::cos(phi) * dir;
    rings.push_back({r * nr, y0 + r * ny, nr, ny});
  }
}
}  // namespace

MeshData makeShape(Shape shape) {
  MeshData m;
  switch (shape) {
    case Shape::Box:
      return box();
    case Shape::Sphere: {
      std::vector<Ring> rings;
      hemisphere(rings, 0.5f, 0.f, -1.f, true);
      hemisphere(rings, 0.5f, 0.f, 1.f, false);
      lathe(m, rings);
      return m;
    }
    case Shape::Capsule: {
      std::vector<Ring> rings;
      hemisphere(rings, 0.5f, -0.5f, -1.f, true);
      // The equators sit at y = -0.5 and 0.5, and the band lathe puts between them is the straight
      // side, for a total height of 2.
      hemisphere(rings, 0.5f, 0.5f, 1.f, false);
      lathe(m, rings);
      return m;
    }
    case Shape::Cylinder:
      lathe(m, {{0.5f, -1.f, 1.f, 0.f}, {0.5f, 1.f, 1.f, 0.f}});
      disc(m, 1.f, 0.5f, 1.f);
      disc(m, -1.f, 0.5f, -1.f);
      return m;
    case Shape::Cone: {
      // Slanted side normal for a 0.5 radius over 1 height.
      float nr = 1.f, ny = 0.5f;
      lathe(m, {{0.5f, -0.5f, nr, ny}, {0.f, 0.5f, nr, ny}});
      disc(m, -0.5f, 0.5f, -1.f);
      return m;
    }
    case Shape::Plane:
      quad(m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
      return m;
  }
  return box();
}

}  // namespace engine::render

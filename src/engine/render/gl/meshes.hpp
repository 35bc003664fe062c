#pragma once
// Unit primitive meshes (positions and normals, indexed triangles), engine space (+Y up).
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/scene/mesh_renderer.hpp"

namespace engine::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

MeshData makeShape(Shape shape);

}  // namespace engine::render

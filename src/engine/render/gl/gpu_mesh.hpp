#pragma once
// A primitive mesh on the GPU with instanced attributes (colour, emission, model matrix).
#include <epoxy/gl.h>

#include "engine/render/gl/meshes.hpp"

namespace engine::render {

// Vertex attribute locations shared by the lit and shadow shaders.
enum Attrib : GLuint { kPos = 0, kNormal = 1, kColor = 2, kEmission = 3, kModel0 = 4 };

// Per-instance data, 24 floats.
struct InstanceData {
  float color[4];
  float emission[4];  // rgb, w = receives shadows
  float model[16];
};

class GpuMesh {
 public:
  explicit GpuMesh(const MeshData& data);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  // Points the instance attributes at `buffer` from byte `offset`, then draws `count` instances.
  void drawInstanced(GLuint buffer, size_t offset, GLsizei count) const;
  GLsizei indexCount() const { return indexCount_; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei indexCount_ = 0;
};

// Sets the instance attributes of the bound VAO from `buffer` at `offset` (divisor 1).
void bindInstanceAttributes(GLuint buffer, size_t offset);
// Disables instance arrays and sets the model matrix attributes to the identity (pre-built geometry).
void identityModelAttributes();

}  // namespace engine::render

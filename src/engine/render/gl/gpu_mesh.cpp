/*
 * Uploads a mesh into GL buffers once and draws many copies of it from a separate per-instance
 * buffer. The vertex array keeps the position, normal and index setup from construction, while
 * each draw points the colour, emission and matrix attributes at the caller's buffer and offset. A
 * GL context must be current throughout, including at destruction.
 */
#include "engine/render/gl/gpu_mesh.hpp"

#include <cstdint>

namespace engine::render {

namespace {
const void* at(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

GpuMesh::GpuMesh(const MeshData& data) : indexCount_(static_cast<GLsizei>(data.indices.size())) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPos);
  glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, normal)));
  // The index buffer binding is stored in the vertex array, so it must happen while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void bindInstanceAttributes(GLuint buffer, size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = sizeof(InstanceData);
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(offset + offsetof(InstanceData, color)));
  glVertexAttribDivisor(kColor, 1);
  glEnableVertexAttribArray(kEmission);
  glVertexAttribPointer(kEmission, 4, GL_FLOAT, GL_FALSE, stride, at(offset + offsetof(InstanceData, emission)));
  glVertexAttribDivisor(kEmission, 1);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(kModel0 + i);
    // A mat4 input takes four consecutive locations, one column each. Column 2 starts 32 + 2 * 16
    // = 64 bytes into the 96-byte instance.
    glVertexAttribPointer(kModel0 + i, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offset + offsetof(InstanceData, model) + i * 4 * sizeof(float)));
    glVertexAttribDivisor(kModel0 + i, 1);
  }
}

void identityModelAttributes() {
  for (GLuint i = 0; i < 4; ++i) {
    glDisableVertexAttribArray(kModel0 + i);
    // With its array disabled, an attribute reads this constant, which is context state and not
    // part of the vertex array; location kModel0 + i gets column i of the identity.
    glVertexAttrib4f(kModel0 + i, i == 0 ? 1.f : 0.f, i == 1 ? 1.f : 0.f, i == 2 ? 1.f : 0.f, i == 3 ? 1.f : 0.f);
  }
}

void GpuMesh::drawInstanced(GLuint buffer, size_t offset, GLsizei count) const {
  if (count <= 0) return;
  glBindVertexArray(vao_);
  bindInstanceAttributes(buffer, offset);
  glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, count);
  glBindVertexArray(0);
}

}  // namespace engine::render

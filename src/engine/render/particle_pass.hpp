#pragma once
// Live particles of every system as camera-facing quads: one buffer, one call per blend mode.
#include <epoxy/gl.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/gl/shader.hpp"
#include "engine/render/gl/uninitialized_vector.hpp"

namespace engine::render {

class ParticleSystem;

struct ParticleVertex {
  float position[3];
  float uv[2];
  float color[4];
};

class ParticlePass {
 public:
  ParticlePass();
  ~ParticlePass();
  // Builds the quads facing a camera with these world axes, of the systems on layers in `cullingMask`;
  // returns draw calls.
  int render(const Mat4& view, const Mat4& projection, const Vec3& cameraPosition, const Vec3& fogColor,
             const Vec3& fog, uint32_t cullingMask = 0xffffffffu);
  size_t lastQuadCount() const { return quads_; }
  // For the benchmark baseline: the last frame's vertices (alpha then additive) and how many are alpha.
  std::span<const ParticleVertex> lastVertices() const { return vertices_; }
  size_t lastAlphaVertexCount() const { return alphaVertices_; }
  void drawPrebuilt(GLuint vao, GLsizei alphaVertices, GLsizei additiveVertices, const Mat4& viewProjection,
                    const Vec3& cameraPosition, const Vec3& fogColor, const Vec3& fog);
  static GLuint makeVao(std::span<const ParticleVertex> vertices, GLuint& buffer);
  // Debug lines (world space, depth tested) with the same shader; returns draw calls.
  int drawLines(const std::vector<ParticleVertex>& vertices, const Mat4& viewProjection);

 private:
  void setup(const Mat4& viewProjection, const Vec3& cameraPosition, const Vec3& fogColor, const Vec3& fog);
  void finish();
  // The quads of one system's live particles from `out` on; returns the end of what it wrote.
  static ParticleVertex* buildQuads(const ParticleSystem& ps, const Vec3& right, const Vec3& up, const Vec3& cameraPosition,
                                    ParticleVertex* out);

  Shader shader_;
  struct {
    Shader::Uniform viewProj, camPos, fogColor, fog, tex;
  } uniforms_;
  GLuint vao_ = 0, vbo_ = 0, texture_ = 0;
  UninitializedVector<ParticleVertex> vertices_;  // kept across frames: no allocation per frame
  size_t alphaVertices_ = 0;
  size_t quads_ = 0;
};

}  // namespace engine::render

#pragma once
// Meshes of the loaded scenes: collected per frame into one instance buffer, drawn per shape with one
// instanced call each (opaque, then transparent), into the sun's shadow map and lit for each camera.
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/render/gl/gpu_mesh.hpp"
#include "engine/render/gl/shader.hpp"
#include "engine/render/gl/uninitialized_vector.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "engine/render/scene/scene_walk_cache.hpp"

namespace engine::render {

// What a camera sees and how the scene is lit, for one pass.
struct ViewSetup {
  Mat4 view{1.f};
  Mat4 projection{1.f};
  Vec3 cameraPosition{0.f};
  RenderSettings settings;
  bool hasSun = false;
  Vec3 sunDirection{0.f, -1.f, 0.f};  // the way the light travels
  Vec3 sunColor{1.f};
  bool shadows = false;
  float shadowStrength = 0.8f;
  Mat4 lightViewProjection{1.f};
};

// A vertex of pre-built (world space) geometry: what the instanced path expands to.
struct FlatVertex {
  float position[3];
  float normal[3];
  float color[4];
  float emission[4];
};

class ScenePass {
 public:
  static constexpr int kShadowSize = 1024;
  ScenePass();  // needs a current GL context
  ~ScenePass();

  // Gathers every active MeshRenderer; returns how many.
  size_t collect();
  Vec3 boundsMin() const { return boundsMin_; }
  Vec3 boundsMax() const { return boundsMax_; }
  // Light matrix fitting the camera's view up to `distance` (a sphere, so it doesn't swim with rotation).
  static Mat4 fitSunMatrix(const Vec3& sunDirection, const Mat4& view, const Mat4& projection, float distance);

  int renderShadows(const Mat4& lightViewProjection);  // returns draw calls
  // The same, going back to `back` afterwards instead of asking the driver what was bound (a query
  // waits on the driver).
  struct Target {
    GLuint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
  };
  int renderShadows(const Mat4& lightViewProjection, const Target& back);
  // The meshes on layers in `cullingMask`; returns draw calls.
  int renderLit(const ViewSetup& setup, uint32_t cullingMask = 0xffffffffu);
  // Layers that hold at least one collected mesh.
  uint32_t layersPresent() const { return layersPresent_; }

  // Benchmark baseline: the collected instances expanded into world-space triangles, drawn with the
  // same shaders in one call per pass.
  struct FlatMesh {
    std::vector<FlatVertex> vertices;
    std::vector<uint32_t> indices;
  };
  FlatMesh flatten() const;
  void renderShadowsFlat(const Mat4& lightViewProjection, GLuint vao, GLsizei indexCount);
  void renderLitFlat(const ViewSetup& setup, GLuint vao, GLsizei indexCount);
  static GLuint makeFlatVao(const FlatMesh& mesh, GLuint buffers[2]);

 private:
  void setLitUniforms(const ViewSetup& setup);
  void beginShadow(const Mat4& lightViewProjection);

  Shader lit_, shadow_;
  struct LitUniforms {
    Shader::Uniform viewProj, lightViewProj, sunDir, sunColor, ambient, camPos, fogColor, fog, shadowOn, shadowStrength, shadow;
  } litUniforms_;
  Shader::Uniform shadowViewProj_;
  std::array<std::unique_ptr<GpuMesh>, kShapeCount> meshes_;
  std::array<MeshData, kShapeCount> meshData_;
  // Per shape: opaque instances then transparent ones, each with its layer and whether it casts a
  // shadow. The casters are drawn from a run of those (from `castersFrom` of the opaque ones on) or,
  // when they are not one run, from copies of their own in `casters`.
  struct Bucket {
    UninitializedVector<InstanceData> opaque, transparent, casters;
    UninitializedVector<uint8_t> opaqueLayers, transparentLayers;  // per instance
    UninitializedVector<uint8_t> opaqueCasts, transparentCasts;    // per instance, 0 or 1
    size_t castersFrom = 0, castersCount = 0;
    size_t opaqueOffset = 0, transparentOffset = 0, castersOffset = 0;  // bytes into the instance buffer
  };
  // The casters, when they are not one run of the lit instances, as copies of their own.
  static void copyCasters(Bucket& b);
  // A camera that sees only some of the layers present draws from its own upload.
  struct Culled {
    std::vector<InstanceData> opaque, transparent;
    size_t opaqueOffset = 0, transparentOffset = 0;
  };
  static void upload(GLuint buffer, size_t& capacity, size_t bytes);
  int drawBuckets(GLuint buffer, const std::array<Culled, kShapeCount>* culled);
  SceneWalkCache<MeshRenderer> renderers_;
  std::vector<const Transform*> transforms_;  // of renderers_, same order
  uint64_t transformsBuild_ = 0;
  std::array<Bucket, kShapeCount> buckets_;
  std::array<Culled, kShapeCount> culled_;
  GLuint instanceBuffer_ = 0, culledBuffer_ = 0;
  size_t instanceCapacity_ = 0, culledCapacity_ = 0;
  uint32_t layersPresent_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  Vec3 boundsMin_{0.f}, boundsMax_{0.f};
};

}  // namespace engine::render

#pragma once
// The frame's drawing: the sun's shadow map, each camera in depth order (clear, meshes, particles,
// its canvases), then the overlay canvases. Needs a current GL 3.3 context.
#include <memory>
#include <string>

#include "engine/render/particle_pass.hpp"
#include "engine/render/scene_pass.hpp"
#include "engine/render/ui/ui_pass.hpp"

namespace engine {
class Scene;
}

namespace engine::render {

struct RenderStats {
  int drawCalls = 0;
  size_t meshes = 0;
  size_t particles = 0;
  size_t uiNodes = 0;
  int cameras = 0;
};

class Renderer {
 public:
  Renderer();  // throws std::runtime_error (shaders, fonts)
  ~Renderer();

  void render(int width, int height);
  const RenderStats& stats() const { return stats_; }

  // Benchmark baseline: captures the last frame's triangles, then draws them with the same passes and
  // shaders in one call per pass.
  void captureBaseline();
  void renderBaseline(int width, int height);
  // The shadow pass alone over the captured triangles, one draw call.
  void renderShadowsBaseline(const Mat4& lightViewProjection);

  ScenePass& scene() { return *scene_; }
  UiPass& ui() { return *ui_; }
  float shadowDistance = 40.f;
  bool debugDraw = false;  // debug-draw lines and labels (when the core offers them)
  std::string badge;       // non-empty: drawn last, small, in the top-right corner

 private:
  bool setupFor(Camera& camera, int width, int height, ViewSetup& out);
  void drawDebug(int width, int height);
  void warnWithoutCamera(const Scene* active, bool none);

  std::unique_ptr<ScenePass> scene_;
  std::unique_ptr<ParticlePass> particles_;
  std::unique_ptr<UiPass> ui_;
  RenderStats stats_;
  ViewSetup lastSetup_;
  struct LightFit {
    bool valid = false;
    Vec3 sunDirection{0.f};
    Mat4 view{1.f}, projection{1.f};
    float distance = 0.f;
    Mat4 lightViewProjection{1.f};
  };
  LightFit lightFit_;  // the last shadow fit and what it was made from
  bool lastShadows_ = false;
  const Scene* warnedScene_ = nullptr;  // compared, never dereferenced
  std::string warnedName_;
  struct Baseline;
  std::unique_ptr<Baseline> baseline_;
};

}  // namespace engine::render

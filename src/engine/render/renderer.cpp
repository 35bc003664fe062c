/*
 * Draws a whole frame into the default framebuffer. Render() collects meshes and UI once, renders
 * the sun's shadow map from the main camera's view, runs the passes for each camera, then adds
 * overlay canvases, debug drawing and the badge. It leaves behind the main camera's setup and
 * whether shadows were drawn; debug drawing and the baseline replay read these, so they need a
 * rendered frame first. The baseline copies the passes' last geometry into its own static GL
 * objects, which later frames don't touch.
 */
#include "engine/render/renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/camera.hpp"
#include "engine/core/debug_draw.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/particles/particle_system.hpp"

namespace engine::render {

// Owns the GL objects of one capture. The destructor needs the GL context current.
struct Renderer::Baseline {
  GLuint sceneVao = 0, sceneBuffers[2] = {0, 0};
  GLsizei sceneCount = 0;
  GLuint particleVao = 0, particleVbo = 0;
  GLsizei particleAlpha = 0, particleAdditive = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLsizei uiCount = 0;
  // GL ignores the name 0 when deleting, so objects that were not created need no check.
  ~Baseline() {
    GLuint vaos[3] = {sceneVao, particleVao, uiVao}, vbos[4] = {sceneBuffers[0], sceneBuffers[1], particleVbo, uiVbo};
    glDeleteVertexArrays(3, vaos);
    glDeleteBuffers(4, vbos);
  }
};

Renderer::Renderer()
    : scene_(std::make_unique<ScenePass>()),
      particles_(std::make_unique<ParticlePass>()),
      ui_(std::make_unique<UiPass>()) {}

// Defined here because destroying the unique_ptr to Baseline needs the complete type, which the
// header only declares.
Renderer::~Renderer() = default;

// Writes just the view, projection and camera position and leaves the rest of s alone, so a caller
// can fill in the sun, fog and shadow values beforehand.
bool Renderer::setupFor(Camera& cam, int w, int h, ViewSetup& s) {
  Transform& t = cam.transform();
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  // Engine camera space looks along +Z; GL's along -Z.
  Mat4 world = glm::translate(Mat4(1.f), pos) * glm::mat4_cast(rot);
  // The inverse takes world space to camera space, then the z flip suits GL: a point 5 units ahead
  // has z = 5 before the flip and -5 after it.
  s.view = glm::scale(Mat4(1.f), Vec3(1, 1, -1)) * glm::inverse(world);
  // A window of height 0 gets an aspect of 1 instead of a division by zero.
  float aspect = h > 0 ? static_cast<float>(w) / h : 1.f;
  // Keeps the depth range from collapsing, which would divide by zero in the projection: clips of
  // 0 and 0 become 0.01 and 0.02.
  float nearClip = std::max(0.01f, cam.nearClip), farClip = std::max(nearClip + 0.01f, cam.farClip);
  if (cam.orthographic) {
    // The size is half the visible height: 5 in a 1600x900 window shows 10 units vertically and
    // about 17.8 across.
    float hs = cam.orthographicSize;
    s.projection = glm::ortho(-hs * aspect, hs * aspect, -hs, hs, nearClip, farClip);
  } else {
    s.projection = glm::perspective(glm::radians(std::clamp(cam.fieldOfView, 1.f, 179.f)), aspect, nearClip, farClip);
  }
  s.cameraPosition = pos;
  return true;
}

void Renderer::render(int w, int h) {
  stats_ = {};
  Scene* active = Engine::exists() ? Engine::current().scenes().activeScene() : nullptr;
  RenderSettings settings = RenderSettings::fromScene(active);
  // Must come before the shadow and lit passes, which draw from the buckets and instance buffer
  // filled here.
  stats_.meshes = scene_->collect();
  ui_->snapshot();
  stats_.uiNodes = ui_->nodeCount();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  // Depth clears obey the depth mask, so it has to be on before the first clear.
  glDepthMask(GL_TRUE);
  auto cameras = Camera::allByDepth();
  warnWithoutCamera(active, cameras.empty());
  // A first camera that clears everything itself spares a full clear (costly on a multisampled buffer).
  const bool firstClears = !cameras.empty() && (cameras.front()->clearFlags == ClearFlags::SolidColor ||
                                                cameras.front()->clearFlags == ClearFlags::Skybox);
  if (!firstClears) {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // What all cameras share. Each one copies it and adds its own view.
  ViewSetup base;
  base.settings = settings;
  if (Light* sun = Light::sun()) {
    base.hasSun = true;
    base.sunDirection = sun->transform().forward();
    base.sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    base.shadows = sun->shadows;
    base.shadowStrength = sun->shadowStrength;
  }
  // The shadow map follows the main camera's view.
  Camera* mainCam = Camera::main();
  if (!mainCam && !cameras.empty()) mainCam = cameras.front();
  ViewSetup ms;  // the main camera's, when the shadows needed it: its own pass takes it as it is
  bool haveMain = false;
  if (base.shadows && mainCam && stats_.meshes > 0) {
    setupFor(*mainCam, w, h, ms);
    haveMain = true;
    // A still camera under a still sun (a fight, a menu) keeps its light matrix: fitting it takes
    // three matrix inverses.
    LightFit& fit = lightFit_;
    // Compared exactly, so the slightest change of sun, view, projection or distance refits the
    // matrix.
    if (!fit.valid || fit.sunDirection != base.sunDirection || fit.view != ms.view || fit.projection != ms.projection ||
        fit.distance != shadowDistance) {
      fit = {true, base.sunDirection, ms.view, ms.projection, shadowDistance,
             ScenePass::fitSunMatrix(base.sunDirection, ms.view, ms.projection, shadowDistance)};
    }
    base.lightViewProjection = fit.lightViewProjection;
    // The target is passed in so that the pass needn't ask GL for the current framebuffer and
    // viewport.
    stats_.drawCalls += scene_->renderShadows(base.lightViewProjection, ScenePass::Target{0, {0, 0, w, h}});
  } else {
    // With no map drawn this frame, the lit shader must not sample the texture, which may hold
    // older depths.
    base.shadows = false;
  }
  const Vec3 fogColor{settings.fogColor.r, settings.fogColor.g, settings.fogColor.b};
  const Vec3 fog{settings.fogStart, settings.fogEnd, settings.fog ? 1.f : 0.f};
  for (Camera* cam : cameras) {
    ViewSetup s = base;
    if (haveMain && cam == mainCam) {
      s.view = ms.view;
      s.projection = ms.projection;
      s.cameraPosition = ms.cameraPosition;
    } else {
      setupFor(*cam, w, h, s);
    }
    switch (cam->clearFlags) {
      case ClearFlags::SolidColor:
      case ClearFlags::Skybox: {
        // A skybox clear uses the fog colour while fog is on, so fully fogged meshes merge into
        // the background.
        Color c = cam->clearFlags == ClearFlags::Skybox && settings.fog ? settings.fogColor : cam->backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      case ClearFlags::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case ClearFlags::Nothing:
        break;
    }
    stats_.drawCalls += scene_->renderLit(s, cam->cullingMask);
    stats_.drawCalls += particles_->render(s.view, s.projection, s.cameraPosition, fogColor, fog, cam->cullingMask);
    stats_.particles += particles_->lastQuadCount();
    stats_.drawCalls += ui_->render(cam, w, h);
    ++stats_.cameras;
    // Kept for drawDebug and renderBaseline, which run outside this loop but draw from the main
    // camera's view.
    if (cam == mainCam || !mainCam) lastSetup_ = s;
  }
  stats_.drawCalls += ui_->render(nullptr, w, h);
  if (debugDraw && (!DebugDraw::lines().empty() || !DebugDraw::labels().empty())) drawDebug(w, h);
  if (!badge.empty())
    stats_.drawCalls += ui_->renderLabels({{{static_cast<float>(w) - 60.f, 24.f}, badge, Color(1.f, 0.3f, 0.25f, 1.f)}}, w, h);
  lastShadows_ = base.shadows;
}

void Renderer::warnWithoutCamera(const Scene* active, bool none) {
  // Once per scene that comes up without one; a camera arriving later re-arms it.
  if (!none) {
    warnedScene_ = nullptr;
    warnedName_.clear();
    return;
  }
  // The name is compared too, because a new scene can be allocated at the address of a destroyed
  // one.
  if (!active || (active == warnedScene_ && active->name() == warnedName_)) return;
  warnedScene_ = active;
  warnedName_ = active->name();
  log::warning("[Renderer] Scene '" + active->name() + "' has no camera: only overlay canvases are drawn");
}

// Projects through the main camera's saved setup. Lines go through the particle pass with two
// vertices each; labels are placed in window pixels and go through the UI pass.
void Renderer::drawDebug(int w, int h) {
  const ViewSetup& s = lastSetup_;
  std::vector<ParticleVertex> lines;
  for (const auto& l : DebugDraw::lines())
    for (const Vec3& p : {l.from, l.to})
      lines.push_back({{p.x, p.y, p.z}, {0.5f, 0.5f}, {l.color.r, l.color.g, l.color.b, l.color.a}});
  stats_.drawCalls += particles_->drawLines(lines, s.projection * s.view);
  std::vector<UiPass::Label> labels;
  for (const auto& l : DebugDraw::labels()) {
    Vec4 clip = s.projection * s.view * Vec4(l.position, 1.f);
    if (clip.w <= 0.f) continue;  // behind the camera
    Vec2 ndc = Vec2(clip) / clip.w;
    // Maps -1..1 to pixels, with y turned over because rows count downwards: (0, 1) in an 800x600
    // window becomes (400, 0).
    labels.push_back({{(ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h}, l.text, l.color});
  }
  stats_.drawCalls += ui_->renderLabels(labels, w, h);
}

// Copies what the passes hold from the last frame, so it needs a render() before it. A second
// capture replaces the first and frees its GL objects.
void Renderer::captureBaseline() {
  baseline_ = std::make_unique<Baseline>();
  auto flat = scene_->flatten();
  baseline_->sceneVao = ScenePass::makeFlatVao(flat, baseline_->sceneBuffers);
  baseline_->sceneCount = static_cast<GLsizei>(flat.indices.size());
  const auto& pv = particles_->lastVertices();
  baseline_->particleVao = ParticlePass::makeVao(pv, baseline_->particleVbo);
  baseline_->particleAlpha = static_cast<GLsizei>(particles_->lastAlphaVertexCount());
  // Alpha-blended vertices come first and the additive ones are the rest: 600 vertices with 360
  // alpha leave 240.
  baseline_->particleAdditive = static_cast<GLsizei>(pv.size()) - baseline_->particleAlpha;
  const auto& uv = ui_->painter().lastVertices();
  baseline_->uiVao = UiPainter::makeVao(uv, baseline_->uiVbo);
  baseline_->uiCount = static_cast<GLsizei>(uv.size());
}

void Renderer::renderShadowsBaseline(const Mat4& lightViewProjection) {
  if (baseline_) scene_->renderShadowsFlat(lightViewProjection, baseline_->sceneVao, baseline_->sceneCount);
}

// Replays the capture with the last saved camera setup, and does nothing before a capture. Later
// camera movement shows up, but moved meshes don't.
void Renderer::renderBaseline(int w, int h) {
  if (!baseline_) return;
  // Bound before the shadow pass, which returns to whatever framebuffer and viewport it finds.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  const ViewSetup& s = lastSetup_;
  if (lastShadows_) scene_->renderShadowsFlat(s.lightViewProjection, baseline_->sceneVao, baseline_->sceneCount);
  glClearColor(0.2f, 0.3f, 0.4f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene_->renderLitFlat(s, baseline_->sceneVao, baseline_->sceneCount);
  const auto& st = s.settings;
  particles_->drawPrebuilt(baseline_->particleVao, baseline_->particleAlpha, baseline_->particleAdditive,
                           s.projection * s.view, s.cameraPosition, Vec3(st.fogColor.r, st.fogColor.g, st.fogColor.b),
                           Vec3(st.fogStart, st.fogEnd, st.fog ? 1.f : 0.f));
  // The UI atlas holds sprites and glyphs.
  ui_->painter().drawPrebuilt(baseline_->uiVao, baseline_->uiCount, ui_->text().texture(), w, h);
}

}  // namespace engine::render

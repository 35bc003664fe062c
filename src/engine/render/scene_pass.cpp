/*
 * Draws the scene's meshes with one instanced call per shape and run. collect() runs first each
 * frame: it sorts instances into opaque and transparent buckets by shape and uploads them
 * together. The shadow pass then draws the casters into a depth texture, which renderLit() samples
 * for each camera. A camera that sees just some of the layers gets a filtered copy in a second
 * buffer. The flat variants draw the same instances, baked to world-space triangles, in a single
 * call.
 */
#include "engine/render/scene_pass.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"

namespace engine::render {

namespace {
// The model matrix arrives per instance as four column attributes. Normals use its inverse
// transpose, so they stay perpendicular to surfaces under uneven scale. The light-space position
// is passed on for the shadow lookup.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iEmission;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vEmission;
out vec4 vLight;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vNormal = transpose(inverse(mat3(m))) * aNormal;
  vWorld = w.xyz;
  vColor = iColor;
  vEmission = iEmission;
  vLight = uLightViewProj * w;
  gl_Position = uViewProj * w;
}
)";

// The shadow term averages a 3x3 block of depth tests; points outside the map count as lit. With
// strength 0.8 and 3 of 9 tests lit, mix(0.2, 1, 1/3) leaves about 0.47 of the sun. The emission's
// w carries the receive-shadows flag. Fog grows linearly: with start 30 and end 90, a point 60
// away is half fog.
const char* kLitFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vEmission;
in vec4 vLight;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on
uniform float uShadowOn;
uniform float uShadowStrength;
uniform sampler2DShadow uShadow;
out vec4 fragColor;
float shadowFactor() {
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) lit += texture(uShadow, vec3(p.xy + vec2(x, y) * texel, p.z - 0.0015));
  return mix(1.0 - uShadowStrength, 1.0, lit / 9.0);
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing && dot(n, uCamPos - vWorld) < 0.0) n = -n;
  float ndl = max(dot(n, -uSunDir), 0.0);
  float sh = (uShadowOn > 0.5 && vEmission.w > 0.5 && ndl > 0.0) ? shadowFactor() : 1.0;
  // Sky above, a darker bounce below: shapes read well away from the sun.
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 c = vColor.rgb * (ambient + uSunColor * ndl * sh) + vEmission.rgb;
  // Filmic shoulder: bright sunlit faces keep their colour instead of clipping to white.
  c *= 0.8;
  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  float f = uFog.z * clamp((distance(vWorld, uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, f), vColor.a);
}
)";

// Uses the same attribute locations as the lit shader, so the same meshes and instance data feed
// both passes.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Writes no colour: the rasteriser stores depth without help from the shader.
const char* kShadowFs = R"(#version 330 core
void main() {}
)";

// Byte offset in the pointer form that glVertexAttribPointer takes.
const void* at(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

// Needs a current GL context. Throws if the shadow framebuffer cannot be completed.
ScenePass::ScenePass()
    : lit_(kLitVs, kLitFs, "lit"), shadow_(kShadowVs, kShadowFs, "shadow") {
  litUniforms_.viewProj = lit_.uniform("uViewProj");
  litUniforms_.lightViewProj = lit_.uniform("uLightViewProj");
  litUniforms_.sunDir = lit_.uniform("uSunDir");
  litUniforms_.sunColor = lit_.uniform("uSunColor");
  litUniforms_.ambient = lit_.uniform("uAmbient");
  litUniforms_.camPos = lit_.uniform("uCamPos");
  litUniforms_.fogColor = lit_.uniform("uFogColor");
  litUniforms_.fog = lit_.uniform("uFog");
  litUniforms_.shadowOn = lit_.uniform("uShadowOn");
  litUniforms_.shadowStrength = lit_.uniform("uShadowStrength");
  litUniforms_.shadow = lit_.uniform("uShadow");
  shadowViewProj_ = shadow_.uniform("uLightViewProj");
  // Meshes and buckets are indexed by the Shape value, so kShapeCount has to match the enum and
  // its values must run from 0 without gaps.
  for (int i = 0; i < kShapeCount; ++i) {
    // The CPU copy stays because flatten() reads its vertices and indices.
    meshData_[i] = makeShape(static_cast<Shape>(i));
    meshes_[i] = std::make_unique<GpuMesh>(meshData_[i]);
  }
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &culledBuffer_);

  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Reading through sampler2DShadow needs the compare mode. Each lookup then returns the result of
  // a depth test, 1 where the reference is no deeper than the stored value.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; GL 3.3 would
  // otherwise call the framebuffer incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("[ScenePass] The shadow map framebuffer is incomplete");
}

ScenePass::~ScenePass() {
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTexture_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &culledBuffer_);
}

namespace {
// One instance written in place from registers: built aside and copied in, its pieces stall on store
// forwarding.
void writeInstance(InstanceData* d, const Vec4& color, const Vec4& emission, const Mat4& model) {
  std::memcpy(d->color, &color, sizeof d->color);
  std::memcpy(d->emission, &emission, sizeof d->emission);
  std::memcpy(d->model, glm::value_ptr(model), sizeof d->model);
}
}  // namespace

// Makes one pass over the enabled renderers, filling per-shape lists and tracking bounds, layers
// and caster runs, then uploads everything in one buffer. Returns the number of meshes. Shadow and
// lit draws use the offsets stored here until the next call.
size_t ScenePass::collect() {
  const std::vector<MeshRenderer*>& renderers = renderers_.get();
  // The build count changes whenever the list is walked again, which keeps transforms_[i] paired
  // with renderers[i].
  if (transformsBuild_ != renderers_.builds()) {
    // A component's transform is its object's for life: kept with the list, a frame skips two hops each.
    transforms_.clear();
    for (MeshRenderer* mr : renderers) transforms_.push_back(&mr->transform());
    transformsBuild_ = renderers_.builds();
  }
  const size_t count = renderers.size();
  // Every list sized for the most it may take (growth leaves memory as it is), written through plain
  // pointers, and cut to what it took at the end.
  struct Fill {
    InstanceData *opaque, *transparent;
    uint8_t *opaqueLayers, *transparentLayers, *opaqueCasts, *transparentCasts;
    // Whether the casters are one run: the opaque ones end the opaque run when all of them are in its
    // trailing run of casters, the transparent ones start theirs when all are in the leading run.
    size_t opaqueCasters, opaqueTrail, transparentCasters, transparentLead;
    bool transparentLeading;
  };
  std::array<Fill, kShapeCount> fill;
  for (int s = 0; s < kShapeCount; ++s) {
    Bucket& b = buckets_[s];
    for (auto* v : {&b.opaque, &b.transparent}) v->resize(count);
    for (auto* v : {&b.opaqueLayers, &b.transparentLayers, &b.opaqueCasts, &b.transparentCasts}) v->resize(count);
    fill[s] = {b.opaque.data(),       b.transparent.data(),     b.opaqueLayers.data(),
               b.transparentLayers.data(), b.opaqueCasts.data(), b.transparentCasts.data(),
               0, 0, 0, 0, true};
  }
  // Bounds and colours in locals: members and returned colours round-trip through memory in ways
  // that stall on store forwarding, and this loop runs over every mesh each frame.
  Vec3 lo{0.f}, hi{0.f};
  uint32_t layers = 0;
  // The copies below read a Color as four packed floats.
  static_assert(sizeof(Color) == sizeof(Vec4));
  for (size_t i = 0; i < count; ++i) {
    const MeshRenderer& mr = *renderers[i];
    const Material* mat = mr.material.get();
    Vec4 color, emission(0.f);
    std::memcpy(&color, &mr.color, sizeof color);
    if (mat) {
      Vec4 tint;
      std::memcpy(&tint, &mat->color, sizeof tint);
      color = tint * color;
      std::memcpy(&emission, &mat->emission, sizeof emission);
    }
    // The emission's fourth component is free, so it carries the receive-shadows flag to the
    // fragment shader.
    emission.w = mr.receiveShadows ? 1.f : 0.f;
    const float alpha = color.w;
    const Mat4& m = transforms_[i]->localToWorldMatrix();
    Fill& f = fill[static_cast<int>(mr.shape)];
    const auto layer = static_cast<uint8_t>(mr.object().layer());
    // Fainter meshes drop out of the shadow map: alpha 0.6 still casts a full shadow, 0.5 casts
    // none.
    const uint8_t casts = mr.castShadows && alpha > 0.5f;
    // The margin keeps colours whose product falls a rounding error below 1 in the opaque list.
    if (alpha < 0.999f) {
      writeInstance(f.transparent++, color, emission, m);
      *f.transparentLayers++ = layer;
      *f.transparentCasts++ = casts;
      f.transparentCasters += casts;
      f.transparentLeading = f.transparentLeading && casts;
      // Counts casters up to the first non-caster: casts of 1, 1, 0, 1 give a lead of 2 against 3
      // casters, so they are not one run.
      f.transparentLead += f.transparentLeading;
    } else {
      writeInstance(f.opaque++, color, emission, m);
      *f.opaqueLayers++ = layer;
      *f.opaqueCasts++ = casts;
      f.opaqueCasters += casts;
      // A non-caster resets the trail: 0, 1, 1 ends with trail 2 and 2 casters, one run; 1, 0, 1
      // ends with trail 1 and 2 casters, which is not.
      f.opaqueTrail = casts ? f.opaqueTrail + 1 : 0;
    }
    // One bit per layer in a 32-bit mask, so layers must lie in 0 to 31.
    layers |= 1u << layer;
    const Vec3 p{m[3]};
    // Seeded from the first mesh, so the world origin isn't pulled into the bounds. They cover
    // object positions, not the extent of the meshes.
    if (i == 0) lo = hi = p;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  layersPresent_ = layers;
  // With no meshes the previous bounds stay.
  if (count > 0) boundsMin_ = lo, boundsMax_ = hi;
  for (int s = 0; s < kShapeCount; ++s) {
    Bucket& b = buckets_[s];
    const Fill& f = fill[s];
    // The write pointer has moved past the last instance written, so its distance from the start
    // is the number used.
    b.opaque.resize(static_cast<size_t>(f.opaque - b.opaque.data()));
    b.transparent.resize(static_cast<size_t>(f.transparent - b.transparent.data()));
    b.opaqueLayers.resize(b.opaque.size());
    b.opaqueCasts.resize(b.opaque.size());
    b.transparentLayers.resize(b.transparent.size());
    b.transparentCasts.resize(b.transparent.size());
    b.casters.clear();
    if (f.opaqueCasters == f.opaqueTrail && f.transparentCasters == f.transparentLead) {
      // The shadow map keeps the nearest depth whatever order its casters come in: when they are one
      // run of the lit instances (the usual scene: every opaque mesh casts, no transparent one does),
      // they are drawn from there.
      b.castersFrom = b.opaque.size() - f.opaqueTrail;
      // Opaque casts 0, 1, 1 followed by transparent casts 1, 0 give a start of 3 - 2 = 1 and a
      // count of 2 + 1 = 3: instances 1 to 3 of the joined runs.
      b.castersCount = f.opaqueTrail + f.transparentLead;
    } else {
      copyCasters(b);
    }
  }
  // One upload for the frame: every bucket's runs back to back.
  size_t total = 0;
  for (auto& b : buckets_) total += b.opaque.size() + b.transparent.size() + b.casters.size();
  // Asks for room for at least one instance, so an empty scene still gets a valid buffer.
  upload(instanceBuffer_, instanceCapacity_, std::max<size_t>(total, 1) * sizeof(InstanceData));
  size_t offset = 0;
  auto put = [&](const UninitializedVector<InstanceData>& v, size_t& at) {
    // Stored even for an empty run: with no opaque instances the caster run starts at the opaque
    // offset, which is then where the transparent run begins.
    at = offset;
    if (v.empty()) return;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(v.size() * sizeof(InstanceData)),
                    v.data());
    offset += v.size() * sizeof(InstanceData);
  };
  for (auto& b : buckets_) {
    // The opaque run must be followed directly by the transparent one, since a shared caster run
    // can cross from one into the other.
    put(b.opaque, b.opaqueOffset);
    put(b.transparent, b.transparentOffset);
    // copyCasters() runs when a caster was left out of the runs, so its list is never empty; an
    // empty list means the shared run applies.
    if (b.casters.empty()) {
      // The casters are a run of the lit instances (which follow each other in the buffer).
      b.castersOffset = b.opaqueOffset + b.castersFrom * sizeof(InstanceData);
    } else {
      put(b.casters, b.castersOffset);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return count;
}

// Fallback for casters scattered among the lit instances. Appends to a list that collect() has
// already cleared, and castersFrom is not used for such a bucket.
void ScenePass::copyCasters(Bucket& b) {
  for (size_t k = 0; k < b.opaque.size(); ++k)
    if (b.opaqueCasts[k]) b.casters.push_back(b.opaque[k]);
  for (size_t k = 0; k < b.transparent.size(); ++k)
    if (b.transparentCasts[k]) b.casters.push_back(b.transparent[k]);
  b.castersCount = b.casters.size();
}

void ScenePass::upload(GLuint buffer, size_t& capacity, size_t bytes) {
  // Orphans the buffer (binds it for the sub-data uploads that follow).
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Doubles the request so a slowly growing scene seldom reallocates: 1000 bytes against a
  // capacity of 800 reserves 2000.
  if (bytes > capacity) capacity = bytes * 2;
  // Passing null gives the buffer new storage, so the upload needn't wait for draws still reading
  // the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

// Fits an orthographic light volume around a sphere that holds the view frustum. A sphere keeps
// its size when the camera turns, so the shadow texel size stays steady too.
Mat4 ScenePass::fitSunMatrix(const Vec3& sunDirection, const Mat4& view, const Mat4& projection, float distance) {
  // Frustum corners up to `distance`, in world space.
  Mat4 inv = glm::inverse(projection * view);
  Vec3 corners[8];
  int k = 0;
  // z is the outer loop, so corners 0 to 3 are on the near plane and 4 to 7 on the far plane, as
  // the shortening below expects.
  for (float z : {-1.f, 1.f})
    for (float y : {-1.f, 1.f})
      for (float x : {-1.f, 1.f}) {
        Vec4 p = inv * Vec4(x, y, z, 1.f);
        corners[k++] = Vec3(p) / p.w;
      }
  Vec3 eye = Vec3(glm::inverse(view)[3]);
  for (int i = 4; i < 8; ++i) {
    Vec3 d = corners[i] - eye;
    float len = glm::length(d);
    // Pulls a far corner in along its line from the eye: at 100 units with distance 40, the offset
    // is scaled by 0.4.
    if (len > distance) corners[i] = eye + d * (distance / len);
  }
  Vec3 center{0.f};
  for (auto& c : corners) center += c / 8.f;
  float radius = 0.f;
  for (auto& c : corners) radius = std::max(radius, glm::length(c - center));
  // A tiny frustum still gets a usable volume, and the texel size below can't become zero.
  radius = std::max(radius, 1.f);
  Vec3 dir = math::normalize(sunDirection);
  // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun uses Z
  // instead.
  Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Snap the centre to shadow texels in light space so edges don't crawl as the camera moves.
  Mat4 lightView = glm::lookAt(Vec3(0.f), dir, up);
  // World size of one shadow texel: the map spans twice the radius.
  float texel = 2.f * radius / kShadowSize;
  Vec3 lc = Vec3(lightView * Vec4(center, 1.f));
  // Rounds down to whole texels: with a texel of 0.02, 1.234 becomes 1.22.
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  center = Vec3(glm::inverse(lightView) * Vec4(lc, 1.f));
  float back = radius + 40.f;  // casters behind the view still throw shadows into it
  lightView = glm::lookAt(center - dir * back, center, up);
  // The centre lies at depth back and the sphere ends one radius behind it. Radius 20 gives back
  // 60 and a far plane at 80, with 40 units in front of the sphere for casters.
  Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.f, back + radius);
  return proj * lightView;
}

// Binds and clears the shadow map and leaves polygon offset enabled. Callers must turn that off
// and restore the framebuffer and viewport after drawing.
void ScenePass::beginShadow(const Mat4& lightViewProjection) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more on steep slopes, so lit surfaces don't
  // shadow themselves.
  glPolygonOffset(1.5f, 2.f);
  shadow_.use();
  Shader::set(shadowViewProj_, lightViewProjection);
}

// Asks GL for the current target so it can be restored. Callers that know their target use the
// other overload and skip the queries.
int ScenePass::renderShadows(const Mat4& lightViewProjection) {
  GLint fbo = 0;
  Target back;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
  glGetIntegerv(GL_VIEWPORT, back.viewport);
  back.framebuffer = static_cast<GLuint>(fbo);
  return renderShadows(lightViewProjection, back);
}

// Draws the caster runs laid out by collect(), skipping shapes without casters, then returns to
// the given target. The result is the number of draw calls.
int ScenePass::renderShadows(const Mat4& lightViewProjection, const Target& back) {
  beginShadow(lightViewProjection);
  int calls = 0;
  for (int i = 0; i < kShapeCount; ++i) {
    auto& b = buckets_[i];
    if (b.castersCount == 0) continue;
    meshes_[i]->drawInstanced(instanceBuffer_, b.castersOffset, static_cast<GLsizei>(b.castersCount));
    ++calls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, back.framebuffer);
  glViewport(back.viewport[0], back.viewport[1], back.viewport[2], back.viewport[3]);
  return calls;
}

void ScenePass::setLitUniforms(const ViewSetup& s) {
  lit_.use();
  Shader::set(litUniforms_.viewProj, s.projection * s.view);
  Shader::set(litUniforms_.lightViewProj, s.lightViewProjection);
  Shader::set(litUniforms_.sunDir, math::normalize(s.sunDirection));
  // Without a sun its colour is black and the ambient light is doubled to make up for it: 0.42
  // becomes 0.84.
  Shader::set(litUniforms_.sunColor, s.hasSun ? s.sunColor : Vec3(0.f));
  const auto& a = s.settings.ambient;
  Shader::set(litUniforms_.ambient, s.hasSun ? Vec3(a.r, a.g, a.b) : Vec3(a.r, a.g, a.b) * 2.f);
  Shader::set(litUniforms_.camPos, s.cameraPosition);
  const auto& f = s.settings.fogColor;
  Shader::set(litUniforms_.fogColor, Vec3(f.r, f.g, f.b));
  Shader::set(litUniforms_.fog, Vec3(s.settings.fogStart, s.settings.fogEnd, s.settings.fog ? 1.f : 0.f));
  Shader::set(litUniforms_.shadowOn, s.shadows ? 1.f : 0.f);
  Shader::set(litUniforms_.shadowStrength, s.shadowStrength);
  // The sampler reads texture unit 0, so the shadow map has to be bound there for each lit draw.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  Shader::set(litUniforms_.shadow, 0);
}

// Returns the number of draw calls. Needs collect() to have run this frame.
int ScenePass::renderLit(const ViewSetup& s, uint32_t cullingMask) {
  const uint32_t seen = layersPresent_ & cullingMask;
  if (seen == 0) return 0;  // a UI camera over the scene
  // The mask hides nothing that is present, so the shared upload serves. With layers 0101 present,
  // mask 1111 takes this path, while mask 0100 goes on to filter.
  if (seen == layersPresent_) {
    setLitUniforms(s);
    return drawBuckets(instanceBuffer_, nullptr);
  }
  // Some layers only: this camera's instances in their own upload, still one call per shape.
  size_t total = 0;
  for (int i = 0; i < kShapeCount; ++i) {
    const Bucket& b = buckets_[i];
    Culled& c = culled_[i];
    c.opaque.clear();
    c.transparent.clear();
    for (size_t k = 0; k < b.opaque.size(); ++k)
      if ((cullingMask >> b.opaqueLayers[k]) & 1u) c.opaque.push_back(b.opaque[k]);
    for (size_t k = 0; k < b.transparent.size(); ++k)
      if ((cullingMask >> b.transparentLayers[k]) & 1u) c.transparent.push_back(b.transparent[k]);
    total += c.opaque.size() + c.transparent.size();
  }
  // Each filtered camera gets fresh storage, so earlier cameras' draws keep the instances they
  // were issued with.
  upload(culledBuffer_, culledCapacity_, std::max<size_t>(total, 1) * sizeof(InstanceData));
  size_t offset = 0;
  auto put = [&](const std::vector<InstanceData>& v, size_t& at) {
    at = offset;
    if (v.empty()) return;
    const auto bytes = static_cast<GLsizeiptr>(v.size() * sizeof(InstanceData));
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), bytes, v.data());
    offset += v.size() * sizeof(InstanceData);
  };
  for (Culled& c : culled_) {
    put(c.opaque, c.opaqueOffset);
    put(c.transparent, c.transparentOffset);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  setLitUniforms(s);
  return drawBuckets(culledBuffer_, &culled_);
}

// The buffer has to match the offsets: the shared one with null, the filtered one with its culled
// lists. Opaque runs go first, so transparent ones are depth-tested against them.
int ScenePass::drawBuckets(GLuint buffer, const std::array<Culled, kShapeCount>* culled) {
  auto opaque = [&](int i) -> std::pair<size_t, size_t> {
    if (culled) return {(*culled)[i].opaqueOffset, (*culled)[i].opaque.size()};
    return {buckets_[i].opaqueOffset, buckets_[i].opaque.size()};
  };
  auto transparent = [&](int i) -> std::pair<size_t, size_t> {
    if (culled) return {(*culled)[i].transparentOffset, (*culled)[i].transparent.size()};
    return {buckets_[i].transparentOffset, buckets_[i].transparent.size()};
  };
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  int calls = 0;
  for (int i = 0; i < kShapeCount; ++i) {
    auto [at, n] = opaque(i);
    if (n == 0) continue;
    meshes_[i]->drawInstanced(buffer, at, static_cast<GLsizei>(n));
    ++calls;
  }
  glEnable(GL_BLEND);
  // Alpha blends with its own factors so that the target stays opaque: 0.5 drawn over 1 gives 0.5
  // + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent instances aren't sorted by distance; if they wrote depth, a near one could hide a
  // farther one drawn later.
  glDepthMask(GL_FALSE);
  for (int i = 0; i < kShapeCount; ++i) {
    auto [at, n] = transparent(i);
    if (n == 0) continue;
    meshes_[i]->drawInstanced(buffer, at, static_cast<GLsizei>(n));
    ++calls;
  }
  // Turned back on because the next camera's depth clear would otherwise do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  return calls;
}

// Bakes the instances of the last collect() into one world-space triangle list, in shape order
// with opaque before transparent.
ScenePass::FlatMesh ScenePass::flatten() const {
  FlatMesh out;
  for (int i = 0; i < kShapeCount; ++i) {
    const auto& mesh = meshData_[i];
    for (const auto* list : {&buckets_[i].opaque, &buckets_[i].transparent})
      for (const auto& inst : *list) {
        Mat4 m = glm::make_mat4(inst.model);
        // Same normal transform as the vertex shader. The length isn't corrected here, as the
        // fragment shader normalises.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        // Indices are shifted past the vertices already stored: with 24 present, index 3 becomes
        // 27.
        auto base = static_cast<uint32_t>(out.vertices.size());
        for (uint32_t idx : mesh.indices) out.indices.push_back(base + idx);
        for (const auto& v : mesh.vertices) {
          Vec3 p = Vec3(m * Vec4(v.position, 1.f));
          Vec3 n = nm * v.normal;
          FlatVertex f;
          std::memcpy(f.position, &p, sizeof f.position);
          std::memcpy(f.normal, &n, sizeof f.normal);
          std::memcpy(f.color, inst.color, sizeof f.color);
          std::memcpy(f.emission, inst.emission, sizeof f.emission);
          out.vertices.push_back(f);
        }
      }
  }
  return out;
}

// Fills buffers with the vertex and index buffer names. The caller owns these and the returned
// vertex array and must delete them.
GLuint ScenePass::makeFlatVao(const FlatMesh& mesh, GLuint buffers[2]) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, buffers);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(FlatVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound already, and draws later find the
  // indices through it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(FlatVertex);
  glEnableVertexAttribArray(kPos);
  glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(FlatVertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(FlatVertex, normal)));
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(FlatVertex, color)));
  glEnableVertexAttribArray(kEmission);
  glVertexAttribPointer(kEmission, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(FlatVertex, emission)));
  // Vertices are already in world space, so the shaders' model matrix must be the identity.
  identityModelAttributes();
  glBindVertexArray(0);
  return vao;
}

// Flat counterpart of renderShadows(): a single indexed draw that includes instances which don't
// cast. Restores the framebuffer and viewport it found.
void ScenePass::renderShadowsFlat(const Mat4& lightViewProjection, GLuint vao, GLsizei indexCount) {
  GLint fbo = 0, vp[4];
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
  glGetIntegerv(GL_VIEWPORT, vp);
  beginShadow(lightViewProjection);
  glBindVertexArray(vao);
  identityModelAttributes();
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
  glViewport(vp[0], vp[1], vp[2], vp[3]);
}

// Draws everything with blending off, so transparent instances come out solid. Framebuffer,
// viewport and clearing are left to the caller.
void ScenePass::renderLitFlat(const ViewSetup& s, GLuint vao, GLsizei indexCount) {
  setLitUniforms(s);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(vao);
  identityModelAttributes();
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

}  // namespace engine::render

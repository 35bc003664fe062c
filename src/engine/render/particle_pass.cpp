/*
 * Builds the frame's particle quads on the CPU, in world space, and draws them with one shader and
 * one sprite texture. render walks the particle systems twice, alpha-blended then additive, so the
 * vertex array splits into two runs; it uploads them and hands the counts to drawPrebuilt. Drawing
 * is bracketed by setup, which binds the program and sets the GL state, and finish, which puts
 * depth writes and blending back. drawLines borrows the same buffer, shader and bracket for line
 * lists. The GL calls need a current context, from constructor to destructor.
 */
#include "engine/render/particle_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/transform.hpp"
#include "engine/render/particles/particle_system.hpp"

namespace engine::render {

namespace {
// Positions arrive in world space already, so there is no model matrix. vWorld carries them on for
// the fog distance.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// uFog holds start distance, end distance and strength. With (10, 30, 0.8) a fragment 20 away gets
// 0.8 * 10 / 20 = 0.4 of the fog colour. The 0.001 floor avoids dividing by zero when start and
// end coincide. Alpha is left out of the fog.
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTex, vUv);
  float f = uFog.z * clamp((distance(vWorld, uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c.rgb, uFogColor, f), c.a);
}
)";

const void* at(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

constexpr int kSpriteCells = 3;  // soft dot, flake, star, side by side in one texture
constexpr int kCell = 64;

// Six vertices (two triangles) of a quad, written straight into the frame's buffer.
ParticleVertex* quad(ParticleVertex* at, const Vec3& c, const Vec3& ax, const Vec3& ay, const Color& col, float u0,
                     float u1) {
  // Corners run round the quad from the -ax -ay one, and both triangles share the diagonal 0-2. v
  // = 0 lies on the -ay side, matching the texture's first row, which the constructor draws as the
  // sprite's bottom; that keeps the star pointing along +ay.
  const Vec3 corners[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
  const float uvs[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
  for (int i : {0, 1, 2, 0, 2, 3}) {
    ParticleVertex& v = *at++;
    v.position[0] = corners[i].x;
    v.position[1] = corners[i].y;
    v.position[2] = corners[i].z;
    v.uv[0] = uvs[i][0];
    v.uv[1] = uvs[i][1];
    v.color[0] = col.r;
    v.color[1] = col.g;
    v.color[2] = col.b;
    v.color[3] = col.a;
  }
  return at;
}

// Signed distance to a five-pointed star of outer radius r, pointing up (negative inside).
float starDistance(float x, float y, float r, float inner) {
  // (k1x, k1y) is the unit vector at -36 degrees and k2 its mirror image. Reflecting the point
  // across the lines they define, along with the two abs calls, folds the star's ten edges onto
  // one, so a single segment is measured.
  const float k1x = 0.809016994f, k1y = -0.587785252f;
  const float k2x = -k1x, k2y = k1y;
  x = std::abs(x);
  float d1 = 2.f * std::max(k1x * x + k1y * y, 0.f);
  x -= d1 * k1x, y -= d1 * k1y;
  float d2 = 2.f * std::max(k2x * x + k2y * y, 0.f);
  x -= d2 * k2x, y -= d2 * k2y;
  x = std::abs(x);
  y -= r;
  // The edge from the tip, moved to the origin by y -= r, towards the inner corner, for a star of
  // radius 1. h runs to r, which scales it: with r 0.9 and inner 0.42 the inner corners lie 0.378
  // from the centre.
  const float bax = inner * -k1y, bay = inner * k1x - 1.f;
  float h = std::clamp((x * bax + y * bay) / (bax * bax + bay * bay), 0.f, r);
  float dx = x - bax * h, dy = y - bay * h;
  float side = y * bax - x * bay;
  return std::sqrt(dx * dx + dy * dy) * (side > 0.f ? 1.f : -1.f);
}

// Coverage of one cell's pixel (x, y in -1..1, y up) for each sprite.
float spriteAlpha(ParticleSprite sprite, float x, float y) {
  // A cell spans 2 units over 64 pixels, so a pixel is 0.03125. The 0.5 - d / pixel ramps below
  // spread an edge over one pixel: half coverage on the outline, none half a pixel outside.
  const float pixel = 2.f / kCell;
  switch (sprite) {
    case ParticleSprite::Soft: {
      float a = std::clamp(1.f - std::sqrt(x * x + y * y), 0.f, 1.f);
      // The gain makes a solid core out to a radius of about 0.55; squaring softens the rest. At
      // radius 0.8 it is 0.2 * 2.2 = 0.44, so alpha is about 0.19.
      a = std::min(1.f, a * 2.2f);
      return a * a;
    }
    case ParticleSprite::Flake: {
      float d = std::max(std::abs(x), std::abs(y)) - 0.88f;
      return std::clamp(0.5f - d / pixel, 0.f, 1.f);
    }
    case ParticleSprite::Star: {
      float d = starDistance(x, y + 0.08f, 0.9f, 0.42f);
      float body = std::clamp(0.5f - d / pixel, 0.f, 1.f);
      // A faint halo outside the outline, gone at distance 0.12. At 0.06 glow is 0.5, giving 0.35
      // * 0.25, about 0.09.
      float glow = std::clamp(1.f - d / 0.12f, 0.f, 1.f);
      return std::max(body, 0.35f * glow * glow);
    }
  }
  return 0.f;
}

// The enum value is the cell index. The constructor casts the other way when it paints the sheet,
// so the enumerators must stay numbered from 0 in sheet order, and a new sprite needs kSpriteCells
// raised.
int spriteCell(ParticleSprite sprite) { return static_cast<int>(sprite); }

}  // namespace

ParticlePass::ParticlePass() : shader_(kVs, kFs, "particles") {
  uniforms_.viewProj = shader_.uniform("uViewProj");
  uniforms_.camPos = shader_.uniform("uCamPos");
  uniforms_.fogColor = shader_.uniform("uFogColor");
  uniforms_.fog = shader_.uniform("uFog");
  uniforms_.tex = shader_.uniform("uTex");
  // Starts with an empty buffer. The vertex array remembers vbo_ by name, so render and drawLines
  // can refill it later without setting up the attributes again.
  vao_ = makeVao({}, vbo_);
  // One texture for every sprite, so each blend mode stays one draw call.
  const int w = kCell * kSpriteCells;
  std::vector<uint8_t> px(static_cast<size_t>(w) * kCell * 4);
  for (int cell = 0; cell < kSpriteCells; ++cell)
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        // One pixel of margin keeps linear filtering from bleeding into the neighbour cell.
        bool edge = x == 0 || y == 0 || x == kCell - 1 || y == kCell - 1;
        // Samples at pixel centres: x = 0 gives -0.984 and x = 63 gives 0.984.
        float dx = (x + 0.5f) / kCell * 2 - 1, dy = (y + 0.5f) / kCell * 2 - 1;
        float a = edge ? 0.f : spriteAlpha(static_cast<ParticleSprite>(cell), dx, dy);
        uint8_t* p = &px[(static_cast<size_t>(y) * w + cell * kCell + x) * 4];
        // White even where alpha is 0, so the vertex colour alone tints the sprite and filtering
        // brings no dark fringe to its edges.
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(a * 255.f + 0.5f);
      }
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, kCell, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Only level 0 exists, and GL's default minifying filter expects mipmaps; without this line the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

ParticlePass::~ParticlePass() {
  glDeleteTextures(1, &texture_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

// The caller owns both the returned vertex array and the buffer written to `buffer`. The attribute
// numbers must match the layout locations in kVs.
GLuint ParticlePass::makeVao(std::span<const ParticleVertex> vertices, GLuint& buffer) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &buffer);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ParticleVertex)),
               vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(ParticleVertex);
  glEnableVertexAttribArray(0);
  // Records the buffer bound at this moment, so both binds above have to come first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleVertex, color)));
  glBindVertexArray(0);
  return vao;
}

// use() comes first because Shader::set writes to the program in use. Particles are tested against
// scene depth but do not write it, so they do not cut holes in one another. The blend function is
// left to the caller.
void ParticlePass::setup(const Mat4& viewProjection, const Vec3& cameraPosition, const Vec3& fogColor, const Vec3& fog) {
  shader_.use();
  Shader::set(uniforms_.viewProj, viewProjection);
  Shader::set(uniforms_.camPos, cameraPosition);
  Shader::set(uniforms_.fogColor, fogColor);
  Shader::set(uniforms_.fog, fog);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  Shader::set(uniforms_.tex, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
}

void ParticlePass::finish() {
  glBindVertexArray(0);
  // Needed beyond the next draw: with the mask off, glClear would not clear depth either.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Writes six vertices per visible particle with no bounds check, so `out` needs room for six times
// the live count. Skipped particles leave no gap.
ParticleVertex* ParticlePass::buildQuads(const ParticleSystem& ps, const Vec3& right, const Vec3& up,
                                         const Vec3& camPos, ParticleVertex* out) {
  // What holds for the whole system is decided once, outside the particle loop.
  const bool local = !ps.worldSpace && ps.attached();
  const bool colorCurve = !ps.colorOverLife.empty(), sizeCurve = !ps.sizeOverLife.empty();
  const bool flake = ps.sprite == ParticleSprite::Flake;
  const int cell = spriteCell(ps.sprite);
  const float u0 = static_cast<float>(cell) / kSpriteCells, u1 = static_cast<float>(cell + 1) / kSpriteCells;
  for (const Particle& p : ps.particles()) {
    Color c = p.color;
    float half = 0.5f * p.size;
    if (colorCurve || sizeCurve) {
      // Curves multiply the particle's own start values. An age of 0.5 in a lifetime of 2 reads
      // them at 0.25; spawnOne's lifetime floor keeps the division finite.
      const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
      if (colorCurve) {
        Color k = evaluate(ps.colorOverLife, t);
        c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
      }
      if (sizeCurve) half *= evaluate(ps.sizeOverLife, t);
    }
    if (half <= 0.f || c.a <= 0.f) continue;
    const Vec3 pos = local ? ps.transform().transformPoint(p.position) : p.position;
    Vec3 ax, ay;
    if (ps.stretch) {
      const Vec3 vel = local ? ps.transform().transformDirection(p.velocity) : p.velocity;
      if (glm::length(vel) > 0.01f) {
        // Long along the motion as seen from the camera.
        Vec3 toCam = math::normalize(camPos - pos);
        // Removing the part of the velocity that points at the camera leaves the motion seen on
        // screen. When almost nothing is left, `up` stands in, as there is no direction to
        // normalize.
        Vec3 along = vel - toCam * glm::dot(vel, toCam);
        float len = glm::length(along);
        if (len < 1e-4f) along = up, len = 1.f;
        along /= len;
        ax = glm::cross(along, toCam) * half;
        // Half the length grows with full speed: half 0.1 at speed 10 gives 0.1 + 0.4 = 0.5, while
        // the width stays as it was.
        ay = along * (half + glm::length(vel) * 0.04f);
        out = quad(out, pos, ax, ay, c, u0, u1);
        continue;
      }
    }
    // turn holds the cosine and sine of the rotation, kept by the simulation so that no
    // trigonometry is needed here. At (0, 1), a quarter turn, ax becomes up and ay becomes -right.
    const float cs = p.turn.x, sn = p.turn.y;
    ax = (right * cs + up * sn) * half;
    ay = (up * cs - right * sn) * half;
    if (flake) {
      // A paper card: narrower than long, turning edge-on and back as it tumbles, brighter face-on.
      float flip = std::abs(std::cos(p.rotation * 2.3f));
      ax *= 0.6f;
      ay *= std::max(0.15f, flip);
      float shade = 0.6f + 0.4f * flip;
      c = {c.r * shade, c.g * shade, c.b * shade, c.a};
    }
    out = quad(out, pos, ax, ay, c, u0, u1);
  }
  return out;
}

int ParticlePass::render(const Mat4& view, const Mat4& projection, const Vec3& camPos, const Vec3& fogColor,
                         const Vec3& fog, uint32_t cullingMask) {
  // Camera axes in world space from the view matrix rows.
  const Vec3 right{view[0][0], view[1][0], view[2][0]};
  const Vec3 up{view[0][1], view[1][1], view[2][1]};
  auto seen = [cullingMask](const ParticleSystem& ps) {
    const int layer = ps.attached() ? ps.object().layer() : kDefaultLayer;
    return !ps.particles().empty() && ((cullingMask >> layer) & 1u);
  };
  // Room for every live particle, then each quad written once in its place: alpha systems first, then
  // additive ones, so each blend mode is one run of the buffer.
  size_t most = 0;
  for (const ParticleSystem* ps : ParticleSystem::all()) most += ps->particles().size();
  vertices_.resize(most * 6);
  // Taken after the resize, which may move the storage. Nothing below grows the vector until the
  // quads are written.
  ParticleVertex* const begin = vertices_.data();
  ParticleVertex* out = begin;
  for (const ParticleSystem* ps : ParticleSystem::all())
    if (ps->blend != ParticleBlend::Additive && seen(*ps)) out = buildQuads(*ps, right, up, camPos, out);
  alphaVertices_ = static_cast<size_t>(out - begin);
  for (const ParticleSystem* ps : ParticleSystem::all())
    if (ps->blend == ParticleBlend::Additive && seen(*ps)) out = buildQuads(*ps, right, up, camPos, out);
  // Trims the room reserved for culled or invisible particles, so the upload and lastVertices see
  // only written vertices. Capacity stays for the next frame.
  vertices_.resize(static_cast<size_t>(out - begin));
  quads_ = vertices_.size() / 6;
  if (quads_ == 0) return 0;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(ParticleVertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  drawPrebuilt(vao_, static_cast<GLsizei>(alphaVertices_), static_cast<GLsizei>(vertices_.size() - alphaVertices_),
               projection * view, camPos, fogColor, fog);
  return (alphaVertices_ > 0 ? 1 : 0) + (vertices_.size() > alphaVertices_ ? 1 : 0);
}

// Expects a vertex array laid out as in makeVao, with the alpha vertices first and the additive
// ones right behind them.
void ParticlePass::drawPrebuilt(GLuint vao, GLsizei alphaVertices, GLsizei additiveVertices, const Mat4& viewProjection,
                                const Vec3& camPos, const Vec3& fogColor, const Vec3& fog) {
  setup(viewProjection, camPos, fogColor, fog);
  glBindVertexArray(vao);
  if (alphaVertices > 0) {
    // Alpha has its own factors so the target's coverage builds up properly: 0.5 over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75. The additive case below adds colour and leaves the target's alpha as
    // it is.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, alphaVertices);
  }
  if (additiveVertices > 0) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, alphaVertices, additiveVertices);
  }
  finish();
}

}  // namespace engine::render

namespace engine::render {

// Replaces the contents of vbo_, which render fills anew before its own draw. Vertices are taken
// in pairs. The sprite texture still applies, so uv should hit an opaque spot, such as (1/6, 0.5)
// in the middle of the soft dot.
int ParticlePass::drawLines(const std::vector<ParticleVertex>& lines, const Mat4& viewProjection) {
  if (lines.empty()) return 0;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(ParticleVertex)), lines.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // A fog strength of zero switches fog off, which makes the camera position irrelevant.
  setup(viewProjection, Vec3(0.f), Vec3(0.f), Vec3(0.f));
  // Has to follow setup, which turned depth writes off; lines do write depth.
  glDepthMask(GL_TRUE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
  finish();
  return 1;
}

}  // namespace engine::render

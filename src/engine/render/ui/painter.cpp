/*
 * Collects coloured, textured triangles in one CPU-side list and draws them in the order they were
 * added. Between begin() and end(), touch() notes where the texture or clip changes; end() uploads
 * the list once and draws each batch from its own range. makeVao() and drawPrebuilt() bypass the
 * list but share its vertex layout, shader and state.
 */
#include "engine/render/ui/painter.hpp"

#include <cstdint>

namespace engine::render {

namespace {
// Pixels to clip space with y flipped: on an 800x600 screen (0,0) becomes (-1,1) and (800,600)
// becomes (1,-1).
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";
const void* at(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

UiPainter::UiPainter() : shader_(kVs, kFs, "ui") {
  screen_ = shader_.uniform("uScreen");
  tex_ = shader_.uniform("uTex");
  // The attributes stay tied to vbo_ itself, so end() can resize its storage without setting up
  // the VAO again.
  vao_ = makeVao({}, vbo_);
}

UiPainter::~UiPainter() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

// The caller owns the returned VAO and `buffer`. The buffer is bound before the attribute pointers
// are set, since each pointer records the buffer bound at that moment.
GLuint UiPainter::makeVao(const std::vector<UiVertex>& vertices, GLuint& buffer) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &buffer);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
               vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), at(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  return vao;
}

void UiPainter::begin(int w, int h) {
  // At least 1, as the vertex shader divides by the screen size.
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  vertices_.clear();
  batches_.clear();
  texture_ = 0;
  clip_.reset();
}

void UiPainter::setTexture(GLuint texture) { texture_ = texture; }
void UiPainter::setClip(std::optional<ClipRect> clip) { clip_ = clip; }

// Must run before vertices are added, because a new batch's `first` is the vertex count so far.
// Only the last batch is compared, which keeps paint order: textures A, B, A make three batches.
void UiPainter::touch() {
  if (batches_.empty() || batches_.back().texture != texture_ || batches_.back().clip != clip_)
    batches_.push_back({texture_, clip_, vertices_.size(), 0});
}

void UiPainter::quad(const Frame2D& f, Vec2 f0, Vec2 f1, Vec2 uv0, Vec2 uv1, const Color& c) {
  // Returning before touch() keeps an invisible quad from splitting a batch.
  if (c.a <= 0.f) return;
  touch();
  const Vec2 p[4] = {f.at(f0.x, f0.y), f.at(f1.x, f0.y), f.at(f1.x, f1.y), f.at(f0.x, f1.y)};
  // uv0 belongs to the bottom-left fraction corner; texture v runs down from the top.
  const Vec2 t[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
  const size_t n = vertices_.size();
  vertices_.resize(n + 6);
  UiVertex* out = vertices_.data() + n;
  for (int i : {0, 1, 2, 0, 2, 3}) *out++ = {p[i].x, p[i].y, t[i].x, t[i].y, c.r, c.g, c.b, c.a};
  batches_.back().count += 6;
}

void UiPainter::append(const std::vector<UiVertex>& vertices) {
  if (vertices.empty()) return;
  touch();
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  batches_.back().count += vertices.size();
}

void UiPainter::triangle(const Vec2 p[3], const Vec2 uv[3], const Color& c) {
  if (c.a <= 0.f) return;
  touch();
  for (int i = 0; i < 3; ++i) vertices_.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
  batches_.back().count += 3;
}

void UiPainter::state(int w, int h) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75,
  // where GL_SRC_ALPHA would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  shader_.use();
  Shader::set(screen_, Vec2(static_cast<float>(w), static_cast<float>(h)));
  Shader::set(tex_, 0);
  glActiveTexture(GL_TEXTURE0);
}

int UiPainter::end() {
  if (vertices_.empty()) return 0;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices_.size() * sizeof(UiVertex);
  // Grows to twice the need: 6 vertices of 32 bytes take 192 and reserve 384. Reallocating without
  // data on each call lets the driver supply new storage instead of waiting for earlier draws.
  if (bytes > capacity_) capacity_ = bytes * 2;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  state(width_, height_);
  glBindVertexArray(vao_);
  int calls = 0;
  for (auto& b : batches_) {
    if (b.count == 0) continue;
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      // glScissor counts y from the bottom: with height 600, a clip at y 10 and 50 high starts at
      // 600 - 10 - 50 = 540. GL rejects negative sizes, hence the 0.
      glScissor(b.clip->x, height_ - b.clip->y - b.clip->h, std::max(0, b.clip->w), std::max(0, b.clip->h));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++calls;
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return calls;
}

void UiPainter::drawPrebuilt(GLuint vao, GLsizei count, GLuint texture, int w, int h) {
  state(w, h);
  glBindVertexArray(vao);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace engine::render

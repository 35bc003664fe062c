#pragma once
// 2D batcher for the UI: textured, coloured triangles in screen pixels (top-left origin), broken into
// draw calls only where the texture or the clip rectangle changes.
#include <epoxy/gl.h>

#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gl/shader.hpp"

namespace engine::render {

struct UiVertex {
  float x, y, u, v;
  float r, g, b, a;
};

// A parallelogram on screen: a rect's corners after rotation and scale. Local (0,0) is bottom-left.
struct Frame2D {
  Vec2 origin;  // bottom-left corner, screen pixels
  Vec2 ex;      // bottom-left -> bottom-right
  Vec2 ey;      // bottom-left -> top-left
  Vec2 at(float fx, float fy) const { return origin + ex * fx + ey * fy; }
};

struct ClipRect {
  int x, y, w, h;  // screen pixels, top-left origin
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

class UiPainter {
 public:
  UiPainter();
  ~UiPainter();

  void begin(int screenWidth, int screenHeight);
  void setTexture(GLuint texture);
  void setClip(std::optional<ClipRect> clip);
  // One quad: corners by local fractions of the frame, UVs (v down in the texture) and a colour.
  void quad(const Frame2D& f, Vec2 f0, Vec2 f1, Vec2 uv0, Vec2 uv1, const Color& c);
  // A triangle fan piece for radial fills.
  void triangle(const Vec2 p[3], const Vec2 uv[3], const Color& c);
  // Vertices made earlier by quad/triangle calls, appended as they were (with the texture set now).
  void append(const std::vector<UiVertex>& vertices);
  size_t vertexCount() const { return vertices_.size(); }
  GLuint texture() const { return texture_; }
  // Uploads and draws every batch; returns the draw calls.
  int end();

  // For the benchmark baseline: the vertices of the last batch drawn (kept until the next begin), and
  // drawing them in one call.
  const std::vector<UiVertex>& lastVertices() const { return vertices_; }
  void drawPrebuilt(GLuint vao, GLsizei count, GLuint texture, int screenWidth, int screenHeight);
  static GLuint makeVao(const std::vector<UiVertex>& vertices, GLuint& buffer);

 private:
  struct Batch {
    GLuint texture;
    std::optional<ClipRect> clip;
    size_t first, count;
  };
  void touch();
  void state(int w, int h);

  Shader shader_;
  Shader::Uniform screen_, tex_;
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  std::vector<UiVertex> vertices_;
  std::vector<Batch> batches_;
  GLuint texture_ = 0;
  std::optional<ClipRect> clip_;
  int width_ = 1, height_ = 1;
};

}  // namespace engine::render

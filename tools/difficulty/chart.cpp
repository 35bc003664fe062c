/*
 * Draws a line chart into an in-memory RGB image and writes it out as a PNG. The chart function
 * maps values and label positions to pixels, then paints back to front: title, grid and axis
 * labels, axes, and finally each series with its markers and legend entry. Lines, text and markers
 * are all built from filled rectangles, which end in one clipped pixel write.
 */
#include "chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_easy_font.h>

namespace tools::difficulty {

namespace {

using Rgb = std::array<unsigned char, 3>;

// Pixels are stored row by row from the top left, three bytes each without padding, and start out
// white.
class Canvas {
 public:
  Canvas(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w * h * 3), 255) {}

  void Dot(int x, int y, Rgb c) {
    // Clipping happens here alone, so the other drawing methods may run over the edges.
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    auto* p = &_px[static_cast<size_t>((y * _w + x) * 3)];
    p[0] = c[0], p[1] = c[1], p[2] = c[2];
  }
  // The right and bottom edges are exclusive: x0 = 3, x1 = 6 paints columns 3 to 5.
  void Rect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Dot(x, y, c);
  }
  // A line `thick` pixels wide.
  void Line(double x0, double y0, double x1, double y1, Rgb c, int thick = 1) {
    // One more step than the longer side in pixels keeps neighbouring points at most a pixel
    // apart, so the line has no gaps. It also keeps the divisor above zero when both ends
    // coincide.
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t)), y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
      Rect(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
    }
  }
  // Text from the easy-font quads, scaled up; `x` is the left edge, `y` the top.
  void Text(int x, int y, const std::string& text, Rgb c, int scale = 2) {
    // The buffer is shared by all calls, so text must be drawn from one thread at a time.
    static char buffer[99999];
    std::string t = text;
    const int quads = stb_easy_font_print(0, 0, t.data(), nullptr, buffer, sizeof buffer);
    const float* v = reinterpret_cast<const float*>(buffer);  // 4 vertices of x, y, z, colour per quad
    for (int q = 0; q < quads; ++q) {
      // A vertex takes 16 bytes, four floats wide, so a quad spans 16 floats. The third vertex, 8
      // floats in, is the corner opposite the first.
      const float* a = v + q * 16;
      const float* b = a + 8;
      Rect(x + static_cast<int>(a[0]) * scale, y + static_cast<int>(a[1]) * scale, x + static_cast<int>(b[0]) * scale,
           y + static_cast<int>(b[1]) * scale, c);
    }
  }
  static int TextWidth(const std::string& text, int scale = 2) {
    std::string t = text;
    return stb_easy_font_width(t.data()) * scale;
  }
  bool Save(const std::string& path) const { return stbi_write_png(path.c_str(), _w, _h, 3, _px.data(), _w * 3) != 0; }

 private:
  int _w, _h;
  std::vector<unsigned char> _px;
};

}  // namespace

// Values are expected in 0 to 1 and clamped to that range. Points beyond the last label are
// ignored, and a shorter series simply ends early. Returns false if the image cannot be written.
bool WriteLineChart(const std::string& path, const std::string& title, const std::vector<std::string>& xLabels,
                    const std::vector<Series>& series, int width, int height) {
  Canvas c(width, height);
  const Rgb ink{40, 40, 48}, grid{222, 222, 228};
  // The wide right margin holds the legend.
  const int left = 64, right = width - 190, top = 48, bottom = height - 48;
  c.Text(left, 14, title, ink);
  // Pixel y grows downwards, so the axis is flipped: at height 400 the plot spans 48 to 352, and
  // 0.5 lands on 200.
  auto yOf = [&](double v) { return bottom - (bottom - top) * std::clamp(v, 0.0, 1.0); };
  const size_t n = xLabels.size();
  // A single label is centred, which also avoids dividing by n - 1 = 0.
  auto xOf = [&](size_t i) { return n < 2 ? (left + right) / 2.0 : left + (right - left) * static_cast<double>(i) / (n - 1); };
  for (int k = 0; k <= 4; ++k) {
    const double v = k / 4.0;
    c.Line(left, yOf(v), right, yOf(v), grid);
    char label[8];
    std::snprintf(label, sizeof label, "%.2f", v);
    c.Text(left - 8 - Canvas::TextWidth(label), static_cast<int>(yOf(v)) - 6, label, ink);
  }
  c.Line(left, top, left, bottom, ink);
  c.Line(left, bottom, right, bottom, ink);
  for (size_t i = 0; i < n; ++i)
    c.Text(static_cast<int>(xOf(i)) - Canvas::TextWidth(xLabels[i]) / 2, bottom + 10, xLabels[i], ink);
  for (size_t s = 0; s < series.size(); ++s) {
    const auto& ser = series[s];
    for (size_t i = 0; i + 1 < ser.Values.size() && i + 1 < n; ++i)
      // Earlier series are drawn wider, so a line on top of another still shows it.
      c.Line(xOf(i), yOf(ser.Values[i]), xOf(i + 1), yOf(ser.Values[i + 1]), ser.Color, s == 0 ? 9 : 3);
    for (size_t i = 0; i < ser.Values.size() && i < n; ++i) {
      const int x = static_cast<int>(xOf(i)), y = static_cast<int>(yOf(ser.Values[i]));
      c.Rect(x - 4, y - 4, x + 5, y + 5, ser.Color);
    }
    const int ly = top + 10 + static_cast<int>(s) * 28;
    c.Rect(right + 20, ly, right + 44, ly + 6, ser.Color);
    c.Text(right + 52, ly - 4, ser.Name, ink);
  }
  return c.Save(path);
}

}  // namespace tools::difficulty

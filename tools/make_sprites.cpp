// Writes the UI sprites (PNG) into the folder given: rounded panels, buttons, bar frames and the
// shield, sword, coin and heart icons, the damage vignette, the tutorial finger and the badge. Shapes are distance fields, anti-aliased over one pixel.
//   make_sprites <assets>/sprites
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
  float r, g, b, a;
};

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float mix(float a, float b, float t) { return a + (b - a) * t; }
// Coverage of a shape with signed distance d (negative inside).
float cover(float d) { return clamp01(0.5f - d); }

float roundedBox(float x, float y, float hx, float hy, float r) {
  float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
float circle(float x, float y, float r) { return std::sqrt(x * x + y * y) - r; }
using Shader = std::function<Rgba(float x, float y)>;  // pixel centre, y down

bool write(const std::string& dir, const std::string& name, int w, int h, const Shader& f) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = f(x + 0.5f, y + 0.5f);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(std::lround(clamp01(c.r) * 255));
      p[1] = static_cast<uint8_t>(std::lround(clamp01(c.g) * 255));
      p[2] = static_cast<uint8_t>(std::lround(clamp01(c.b) * 255));
      p[3] = static_cast<uint8_t>(std::lround(clamp01(c.a) * 255));
    }
  std::string path = dir + "/" + name + ".png";
  if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
    std::fprintf(stderr, "[make_sprites] Can't write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Over-compositing of `top` onto `base` (straight alpha).
Rgba over(Rgba base, Rgba top) {
  float a = top.a + base.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](float t, float b) { return (t * top.a + b * base.a * (1 - top.a)) / a; };
  return {ch(top.r, base.r), ch(top.g, base.g), ch(top.b, base.b), a};
}
Rgba with(Rgba c, float coverage) { return {c.r, c.g, c.b, c.a * coverage}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sprites <output folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;
  const Rgba white{1, 1, 1, 1};

  // Panel: white rounded rect (tinted by the image colour); slice border 24.
  ok &= write(dir, "panel", 64, 64, [&](float x, float y) {
    return with(white, cover(roundedBox(x - 32, y - 32, 31, 31, 20)));
  });
  // Panel frame: an outline for framed boxes; slice border 24.
  ok &= write(dir, "panel_frame", 64, 64, [&](float x, float y) {
    float d = roundedBox(x - 32, y - 32, 31, 31, 20);
    return with(white, cover(std::abs(d + 2.5f) - 2.5f));
  });
  // Button: soft top highlight and a darker lip at the bottom; slice border 24.
  ok &= write(dir, "button", 64, 64, [&](float x, float y) {
    float d = roundedBox(x - 32, y - 32, 31, 31, 22);
    float lip = roundedBox(x - 32, y - 28, 31, 27, 22);
    float shade = y < 8 ? mix(1.f, 0.93f, y / 8.f) : mix(0.93f, 0.85f, (y - 8) / 56.f);
    Rgba body{shade, shade, shade, 1};
    Rgba c = with(Rgba{0.62f, 0.62f, 0.66f, 1}, cover(d));
    c = over(c, with(body, cover(lip)));
    return c;
  });
  // Bar frame and fill: for health bars; slice border 14.
  ok &= write(dir, "bar_frame", 64, 32, [&](float x, float y) {
    float d = roundedBox(x - 32, y - 16, 31, 15, 14);
    Rgba c = with(Rgba{0.1f, 0.1f, 0.12f, 0.85f}, cover(d));
    return over(c, with(white, cover(std::abs(d + 2.f) - 2.f)));
  });
  ok &= write(dir, "bar_fill", 64, 32, [&](float x, float y) {
    float d = roundedBox(x - 32, y - 16, 27, 11, 10);
    float shine = y < 14 ? 1.f : 0.85f;
    return with(Rgba{shine, shine, shine, 1}, cover(d));
  });
  // A soft round dot (glows, shadows) and a plain circle.
  // Opaque black under a white tint: the black screen (a tint colours it, white restores it).
  ok &= write(dir, "black", 8, 8, [&](float, float) { return Rgba{0, 0, 0, 1}; });
  ok &= write(dir, "circle", 64, 64, [&](float x, float y) { return with(white, cover(circle(x - 32, y - 32, 31))); });

  const Rgba outline{0.12f, 0.1f, 0.12f, 1};
  // Shield: a heater shield, steel rim, blue field with a gold cross.
  ok &= write(dir, "icon_shield", 128, 128, [&](float x, float y) {
    float cx = x - 64, cy = y - 60;
    // Top box blended into a pointed bottom: intersection of a box and a big circle pair.
    float top = roundedBox(cx, cy + 12, 46, 34, 10);
    float bottom = std::max(circle(cx - 40, cy - 4, 86), circle(cx + 40, cy - 4, 86));
    bottom = std::max(bottom, -(cy + 10));
    float d = std::min(top, bottom);
    d = std::max(d, cy - 62);
    Rgba c = with(outline, cover(d));
    c = over(c, with(Rgba{0.78f, 0.8f, 0.86f, 1}, cover(d + 4)));
    c = over(c, with(Rgba{0.16f, 0.36f, 0.78f, 1}, cover(d + 11)));
    float cross = std::min(roundedBox(cx, cy + 6, 6, 40, 2), roundedBox(cx, cy - 8, 30, 6, 2));
    c = over(c, with(Rgba{0.98f, 0.8f, 0.25f, 1}, cover(std::max(cross, d + 11))));
    return c;
  });
  // Sword: blade up and to the right, gold guard, brown grip.
  ok &= write(dir, "icon_sword", 128, 128, [&](float x, float y) {
    // Rotate 45 degrees so the blade runs from bottom-left to top-right.
    float u = (x - 64 + (y - 64)) * 0.7071f, v = ((y - 64) - (x - 64)) * 0.7071f;
    float blade = std::max(roundedBox(u, v + 12, 8, 52, 2), std::abs(u) - (8.f * clamp01((v + 64) / 14.f)));
    float guard = roundedBox(u, v - 40, 24, 5, 3);
    float grip = roundedBox(u, v - 54, 4, 10, 2);
    float pommel = circle(u, v - 66, 6);
    float d = std::min({blade, guard, grip, pommel});
    Rgba c = with(outline, cover(d - 3));
    c = over(c, with(Rgba{0.86f, 0.88f, 0.92f, 1}, cover(blade)));
    c = over(c, with(Rgba{0.66f, 0.7f, 0.78f, 1}, cover(std::max(blade, -u))));
    c = over(c, with(Rgba{0.95f, 0.75f, 0.2f, 1}, cover(std::min(guard, pommel))));
    c = over(c, with(Rgba{0.45f, 0.26f, 0.12f, 1}, cover(grip)));
    return c;
  });
  // Coin: gold disc with a rim and a raised star-like mark.
  ok &= write(dir, "icon_coin", 128, 128, [&](float x, float y) {
    float cx = x - 64, cy = y - 64;
    float d = circle(cx, cy, 56);
    Rgba c = with(outline, cover(d));
    c = over(c, with(Rgba{0.86f, 0.62f, 0.12f, 1}, cover(d + 4)));
    c = over(c, with(Rgba{1.f, 0.82f, 0.25f, 1}, cover(d + 12)));
    float mark = roundedBox(cx, cy, 10, 26, 4);
    c = over(c, with(Rgba{0.86f, 0.62f, 0.12f, 1}, cover(mark)));
    float shine = circle(cx + 20, cy + 22, 9);
    c = over(c, with(Rgba{1, 0.95f, 0.7f, 0.8f}, cover(std::max(shine, d + 12))));
    return c;
  });
  // Heart: two circles and a point.
  ok &= write(dir, "icon_heart", 128, 128, [&](float x, float y) {
    float cx = x - 64, cy = y - 58;
    float lobes = std::min(circle(cx - 24, cy - 8, 28), circle(cx + 24, cy - 8, 28));
    // The point: below the lobes, edges tangent-ish to them meeting at the bottom.
    float point = std::max((52.f * std::abs(cx) + 45.f * cy - 2500.f) / 68.8f, -(cy + 2));
    float d = std::min(lobes, point);
    Rgba c = with(outline, cover(d));
    c = over(c, with(Rgba{0.88f, 0.14f, 0.2f, 1}, cover(d + 5)));
    float shine = circle(cx - 24, cy - 18, 9);
    c = over(c, with(Rgba{1, 0.6f, 0.62f, 0.9f}, cover(shine)));
    return c;
  });
  // The application icon: the shield on a rounded dark tile.
  ok &= write(dir, "app_icon", 256, 256, [&](float x, float y) {
    float tile = roundedBox(x - 128, y - 128, 124, 124, 44);
    Rgba c = with(Rgba{0.12f, 0.16f, 0.26f, 1}, cover(tile));
    float cx = (x - 128) / 1.6f, cy = (y - 122) / 1.6f;
    float top = roundedBox(cx, cy + 12, 46, 34, 10);
    float bottom = std::max(circle(cx - 40, cy - 4, 86), circle(cx + 40, cy - 4, 86));
    bottom = std::max(bottom, -(cy + 10));
    float d = std::max(std::min(top, bottom), cy - 62) * 1.6f;
    c = over(c, with(Rgba{0.78f, 0.8f, 0.86f, 1}, cover(d)));
    c = over(c, with(Rgba{0.16f, 0.36f, 0.78f, 1}, cover(d + 14)));
    float cross = std::min(roundedBox(cx, cy + 6, 6, 40, 2), roundedBox(cx, cy - 8, 30, 6, 2)) * 1.6f;
    c = over(c, with(Rgba{0.98f, 0.8f, 0.25f, 1}, cover(std::max(cross, d + 14))));
    return c;
  });
  // Vignette: clear in the middle, white towards the edges (tinted red by the image: the damage flash).
  ok &= write(dir, "vignette", 128, 224, [&](float x, float y) {
    float u = (x - 64) / 64.f, v = (y - 112) / 112.f;
    float r = std::sqrt(u * u * 0.9f + v * v);
    float a = clamp01((r - 0.55f) / 0.6f);
    return Rgba{1, 1, 1, a * a * (3 - 2 * a)};
  });
  // Finger: a pointing hand, a round tip on a rounded finger and a fist below, with a dark outline.
  ok &= write(dir, "finger", 128, 144, [&](float x, float y) {
    float finger = roundedBox(x - 54, y - 44, 15, 38, 15);
    float fist = roundedBox(x - 66, y - 104, 40, 30, 18);
    float thumb = roundedBox(x - 30, y - 86, 12, 20, 11);
    float d = std::min({finger, fist, thumb});
    Rgba c = with(Rgba{0.1f, 0.08f, 0.07f, 1}, cover(d));
    c = over(c, with(Rgba{1.f, 0.87f, 0.74f, 1}, cover(d + 5)));
    float nail = roundedBox(x - 54, y - 20, 8, 9, 6);
    c = over(c, with(Rgba{1.f, 0.95f, 0.9f, 1}, cover(nail)));
    float knuckle = std::abs(y - 92) - 2;
    c = over(c, with(Rgba{0.8f, 0.6f, 0.5f, 1}, cover(std::max(knuckle, std::max(fist + 10, -(x - 40))))));
    return c;
  });
  // Badge: a gold star-burst with a rim, for the perfect parry and the win.
  ok &= write(dir, "badge", 256, 256, [&](float x, float y) {
    float cx = x - 128, cy = y - 128;
    float ang = std::atan2(cy, cx), rad = std::sqrt(cx * cx + cy * cy);
    float spikes = rad - (104.f + 16.f * std::cos(ang * 12.f));
    Rgba c = with(Rgba{0.36f, 0.24f, 0.05f, 1}, cover(spikes));
    c = over(c, with(Rgba{0.93f, 0.7f, 0.2f, 1}, cover(spikes + 6)));
    float disc = circle(cx, cy, 84);
    c = over(c, with(Rgba{0.55f, 0.38f, 0.08f, 1}, cover(disc)));
    c = over(c, with(Rgba{1.f, 0.84f, 0.35f, 1}, cover(disc + 6)));
    float shine = circle(cx - 30, cy - 36, 22);
    c = over(c, with(Rgba{1, 0.96f, 0.78f, 0.5f}, cover(std::max(shine, disc + 6))));
    return c;
  });
  return ok ? 0 : 1;
}

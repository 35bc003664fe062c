#pragma once
// A frame read back as RGBA pixels, with the region helpers the picture tests share.
// BULWARK_KEEP_PICTURE=DIR keeps every shot there as <tag>.png to look at.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/desktop.hpp"

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  engine::Vec3 at(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
  }
  // Mean colour of a box of pixels.
  engine::Vec3 mean(int x0, int y0, int x1, int y1) const {
    engine::Vec3 s{0.f};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) s += at(x, y);
    return s / static_cast<float>((x1 - x0) * (y1 - y0));
  }
  int count(int x0, int y0, int x1, int y1, bool (*pred)(engine::Vec3)) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y));
    return n;
  }
};

// Runs one frame of the session, writes its screenshot and reads it back (empty on failure).
inline Picture shootPicture(engine::render::DesktopSession& session, const std::string& tag) {
  namespace fs = std::filesystem;
  const char* keep = std::getenv("BULWARK_KEEP_PICTURE");
  const bool kept = keep && *keep && fs::is_directory(keep);
  fs::path file = kept ? fs::path(keep) / (tag + ".png") : fs::temp_directory_path() / ("bulwark_" + tag + ".png");
  std::string error;
  EXPECT_TRUE(session.frame(std::nullopt, file, &error)) << error;
  Picture pic;
  int n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &pic.w, &pic.h, &n, 4);
  if (data) pic.px.assign(data, data + static_cast<size_t>(pic.w) * pic.h * 4);
  stbi_image_free(data);
  if (!kept) fs::remove(file);
  return pic;
}

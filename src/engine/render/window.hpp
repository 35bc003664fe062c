#pragma once
// The SDL2 window with its OpenGL 3.3 core context.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine::render {

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Bulwark";
  bool vsync = true;
  bool hidden = false;  // tests and benchmarks
  int multisamples = 4;  // asked for; a driver that refuses gets a plain framebuffer
};

class Window {
 public:
  // Opens the window and context; null with `error` set when SDL or GL refuse.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // Pixels GL draws into; window coordinates times pixelScale().
  int drawableWidth() const;
  int drawableHeight() const;
  float pixelScale() const;
  void setSize(int width, int height);
  void swap();
  const std::string& videoDriver() const { return driver_; }
  // Samples per pixel of the framebuffer (0 or 1 without multisampling).
  int samples() const { return samples_; }

  // Reads the back buffer (call before swap): RGBA rows top to bottom, alpha 255.
  std::vector<uint8_t> readPixels(int& width, int& height) const;
  // Writes the back buffer as a PNG; false with `error` set on failure.
  bool saveScreenshot(const std::filesystem::path& file, std::string& error) const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string driver_;
  int samples_ = 0;
};

// True when an X11 or Wayland display is named in the environment.
bool displayAvailable();

}  // namespace engine::render

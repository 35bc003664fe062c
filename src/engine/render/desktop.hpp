#pragma once
// The desktop entry point: a window, input fed at Phase::Input, drawing at Phase::Render.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace engine::render {

struct DesktopOptions {
  int frames = 0;                       // > 0: stop after this many frames (fixed step)
  std::filesystem::path screenshotPath;  // non-empty: PNG of the last frame (fixed step)
  int width = 540;
  int height = 960;
  std::string title = "Bulwark";
  bool vsync = true;
  bool hidden = false;     // no visible window (tests, benchmarks)
  bool debugDraw = false;  // draw the debug-draw phase's lines and labels
  std::string badge;       // non-empty: a small label in the top-right corner (a replay says so)
  // Frames taken when only a screenshot is asked for.
  static constexpr int kScreenshotFrames = 60;
};

class Window;
class Renderer;
class InputFeeder;

// An open window wired into the engine's frame: SDL events fed at Phase::Input (order -100), drawing
// at Phase::Render. runDesktop drives one; tests and benchmarks drive frames themselves.
class DesktopSession {
 public:
  // Null with `error` set when the window, GL or the renderer can't start.
  static std::unique_ptr<DesktopSession> open(Engine& engine, const DesktopOptions& options, std::string& error);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // One engine frame (fixed step, or real time when given), then the buffer swap. A screenshot, when
  // asked, is read before the swap; false with `error` set if it could not be written.
  bool frame(std::optional<double> realDelta = std::nullopt, const std::filesystem::path& screenshot = {},
             std::string* error = nullptr);
  // `count` fixed steps with input pumped at each step's start and only the last one drawn, then the
  // swap; stops early when the application quits.
  void steps(int count);
  Window& window() { return *window_; }
  Renderer& renderer() { return *renderer_; }
  InputFeeder& input() { return *input_; }

 private:
  explicit DesktopSession(Engine& engine);
  Engine& engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<InputFeeder> input_;
  int loopIds_[2] = {0, 0};
  bool drawing_ = true;  // off for the steps of a frame before its last
};

// Opens the window and runs frames until the application quits (or `frames` ran out).
// Always the engine's fixed step. Played by a person, each rendered frame runs the steps real time asks
// for (FramePacer: 0..4; with none due it waits for the next one); with frames or a screenshot, one
// step per rendered frame as fast as it goes.
// Returns the process exit code: 0, or 1 with an error on standard error (window, GL, screenshot).
int runDesktop(Engine& engine, const DesktopOptions& options);

// True when an X11 or Wayland display is named in the environment.
bool displayAvailable();

// Picks SDL's offscreen video driver when there is no display (call before SDL video starts).
void chooseVideoDriver(bool headlessRender);

}  // namespace engine::render

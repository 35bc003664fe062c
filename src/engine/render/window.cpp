/*
 * Opens an SDL window with an OpenGL 3.3 core context and reads its back buffer for screenshots.
 * Window::open works through SDL start-up, window, context and version check, and on failure
 * returns null with the reason in `error`. Once the Window object exists, its destructor undoes
 * whatever part was reached. The other methods need the window, and readPixels also needs its
 * context current on the calling thread.
 */
#include "engine/render/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/log.hpp"

namespace engine::render {

bool displayAvailable() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    // A variable that is set but empty counts as no display.
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("[Window] Can't initialise SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Pads are optional: a failure here only loses gamepad input.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::warning(std::string("[Window] No gamepad support: ") + SDL_GetError());
  // SDL applies these attributes when the window and context are created, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  std::unique_ptr<Window> w(new Window());
  const char* driver = SDL_GetCurrentVideoDriver();
  w->driver_ = driver ? driver : "";
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // Multisampled first; a driver that has no such framebuffer gets a plain one, without a word.
  for (int samples : {options.multisamples > 1 ? options.multisamples : 0, 0}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ || samples <= 1) break;
    // The framebuffer format is fixed when the window is created, so a plain one needs a new
    // window and not just a new context.
    if (w->window_) SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->window_) {
    error = std::string("[Window] Can't create the window: ") + SDL_GetError();
    return nullptr;
  }
  if (!w->context_) {
    error = std::string("[Window] Can't create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // epoxy gives major * 10 + minor, so 33 is 3.3. It needs a current context, which
  // SDL_GL_CreateContext has just provided.
  if (epoxy_gl_version() < 33) {
    error = "[Window] OpenGL 3.3 is required, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  GLint sampleBuffers = 0, samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  glGetIntegerv(GL_SAMPLES, &samples);
  // Records what the driver really gave, which may differ from the request.
  w->samples_ = sampleBuffers > 0 ? samples : 0;
  if (w->samples_ > 1) glEnable(GL_MULTISAMPLE);
  // Not every driver offers vsync (Xvfb, offscreen); running without it is fine.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    log::info(std::string("[Window] No vsync: ") + SDL_GetError());
  return w;
}

Window::~Window() {
  // The context goes before the window it was made for.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

float Window::pixelScale() const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // 1600 drawable pixels in a window 800 units wide give 2. A width of 0 gives 1 instead of a
  // division by zero.
  return ww > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(ww) : 1.f;
}

void Window::setSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

// Call it after drawing and before swap(), since the back buffer's contents are undefined after a
// swap. GL_BACK also needs the window's own framebuffer bound for reading.
std::vector<uint8_t> Window::readPixels(int& width, int& height) const {
  width = drawableWidth();
  height = drawableHeight();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; the window has no alpha.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends inward; with an odd height the middle row stays in place.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + row * y;
    uint8_t* b = pixels.data() + row * (height - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

bool Window::saveScreenshot(const std::filesystem::path& file, std::string& error) const {
  int w = 0, h = 0;
  auto pixels = readPixels(w, h);
  if (file.has_parent_path()) {
    std::error_code ec;
    // The error code is ignored here because a folder that can't be made lets the write below
    // fail, and that is reported.
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  if (!stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), w * 4)) {
    error = "[Window] Can't write the screenshot " + file.string();
    return false;
  }
  return true;
}

}  // namespace engine::render

/*
 * Runs the engine inside a window. A session opens the window first and the renderer second, then
 * hooks input pumping and drawing into the engine's frame loop, so frame() and steps() only have
 * to run engine frames and swap buffers. The render callback and steps() share drawing_, which is
 * turned off so that catch-up steps skip rendering. runDesktop picks between a fixed count of
 * frames and a real-time loop paced by FramePacer.
 */
#include "engine/render/desktop.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/render/frame_pacer.hpp"
#include "engine/render/input_feeder.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"

namespace engine::render {

void chooseVideoDriver(bool headlessRender) {
  if (headlessRender && !displayAvailable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

std::unique_ptr<DesktopSession> DesktopSession::open(Engine& engine, const DesktopOptions& options, std::string& error) {
  std::unique_ptr<DesktopSession> s(new DesktopSession(engine));
  WindowOptions wo;
  wo.width = std::max(1, options.width);
  wo.height = std::max(1, options.height);
  wo.title = options.title;
  wo.vsync = options.vsync;
  wo.hidden = options.hidden;
  s->window_ = Window::open(wo, error);
  if (!s->window_) return nullptr;
  // The renderer needs the window's GL context, so it comes second; an exception from it becomes
  // the same null-and-error result that a failed window gives.
  try {
    s->renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  s->input_ = std::make_unique<InputFeeder>(*s->window_);
  Screen::setSize(s->window_->drawableWidth(), s->window_->drawableHeight());
  Screen::setFocused(true);
  float dpi = 0.f;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0.f) Screen::setDpi(dpi);
  DesktopSession* self = s.get();
  // The callbacks hold a raw pointer to the session. It stays valid because the session lives on
  // the heap and its destructor removes both entries by these ids.
  s->loopIds_[0] = engine.loop().add(Phase::Input, -100, [self] { self->input_->pump(); }, "window input");
  s->loopIds_[1] = engine.loop().add(
      Phase::Render, 0,
      [self] {
        if (self->drawing_) self->renderer_->render(self->window_->drawableWidth(), self->window_->drawableHeight());
      },
      "render");
  return s;
}

DesktopSession::DesktopSession(Engine& engine) : engine_(engine) {}

DesktopSession::~DesktopSession() {
  // An id of 0 means nothing was registered, as when open() failed early. The engine check keeps
  // engine_ from being touched after it is gone or another engine has taken its place.
  for (int id : loopIds_)
    if (id && Engine::exists() && &Engine::current() == &engine_) engine_.loop().remove(id);
  // GL objects go before the context.
  input_.reset();
  renderer_.reset();
  window_.reset();
}

bool DesktopSession::frame(std::optional<double> realDelta, const std::filesystem::path& screenshot, std::string* error) {
  if (realDelta) engine_.runFrame(*realDelta);
  else engine_.runFrame();
  bool ok = true;
  if (!screenshot.empty()) {
    std::string e;
    // Reads before the swap, since the back buffer's contents are undefined after it.
    ok = window_->saveScreenshot(screenshot, e);
    if (!ok && error) *error = e;
  }
  window_->swap();
  return ok;
}

void DesktopSession::steps(int count) {
  for (int i = 0; i < count && !Application::quitRequested(); ++i) {
    drawing_ = i + 1 == count;
    engine_.runFrame();
  }
  // Restored so that a later frame() call draws, even when a quit ended the loop before its last
  // step.
  drawing_ = true;
  window_->swap();
}

int runDesktop(Engine& engine, const DesktopOptions& options) {
  const bool driven = options.frames > 0 || !options.screenshotPath.empty();
  if (!driven && !displayAvailable()) {
    std::cerr << "[Desktop] No display (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless\n";
    return 1;
  }
  chooseVideoDriver(driven);
  try {
    std::string error;
    DesktopOptions o = options;
    o.vsync = options.vsync && !driven;  // driven runs go as fast as they can
    auto session = DesktopSession::open(engine, o, error);
    if (!session) {
      std::cerr << error << "\n";
      return 1;
    }
    session->renderer().debugDraw = options.debugDraw;
    session->renderer().badge = options.badge;
    if (driven) {
      const int frames = options.frames > 0 ? options.frames : DesktopOptions::kScreenshotFrames;
      for (int i = 0; i < frames && !Application::quitRequested(); ++i) {
        bool last = i + 1 == frames;
        if (!session->frame(std::nullopt, last ? options.screenshotPath : std::filesystem::path{}, &error)) {
          std::cerr << error << "\n";
          return 1;
        }
        if (last && !options.screenshotPath.empty())
          log::info("[Desktop] Screenshot written to " + options.screenshotPath.string());
      }
      return 0;
    }
    using Clock = std::chrono::steady_clock;
    FramePacer pacer(Time::step());
    auto previous = Clock::now();
    while (!Application::quitRequested()) {
      auto now = Clock::now();
      double dt = std::chrono::duration<double>(now - previous).count();
      previous = now;
      // With a 1/60 s step, 40 ms of real time is 2.4 steps, so two run and 0.4 stays owed.
      if (int due = pacer.due(dt)) {
        session->steps(due);
      } else {
        // The cast drops the fraction: 12.5 ms sleeps for 12, and the next pass measures the real
        // time that went by.
        SDL_Delay(static_cast<Uint32>(pacer.untilNext() * 1000.0));
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "[Desktop] " << e.what() << "\n";
    return 1;
  }
}

}  // namespace engine::render

// One rendered frame of a busy scene (200 meshes, 3 particle systems, a HUD of 20 elements) on SDL's
// offscreen driver, against the same passes and shaders drawing the same triangles pre-built into one
// vertex buffer per pass; and the CPU side of that frame alone, its GL calls going to a recorder.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/desktop.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "gl_recorder.hpp"

using namespace engine;
using namespace engine::render;

namespace {

struct World {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<DesktopSession> session;
  int w = 0, h = 0;
};

Object* rect(const char* name, Transform* parent, Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size) {
  Object* o = Object::createWith<ui::RectTransform>(name, parent);
  auto* rt = ui::rectOf(*o);
  rt->setAnchors(amin, amax);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return o;
}

World& world() {
  static World* w = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    log::setEcho(false);
    auto* wd = new World;
    EngineConfig c;
    c.assets = BULWARK_TEST_ASSETS;
    c.seed = 1;
    wd->engine = std::make_unique<Engine>(c);
    registerRenderTypes();
    wd->engine->scenes().createScene("Bench");
    Object* cam = Object::create("Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 7, -12});
    cam->transform().setRotation(math::euler({25, 0, 0}));
    cam->addComponent<Camera>();
    Object* sun = Object::create("Sun");
    sun->transform().setRotation(math::euler({50, 30, 0}));
    sun->addComponent<Light>();
    // 200 objects: a ground plane and 199 primitives of every shape on a grid.
    Object* ground = Object::create("Ground");
    ground->transform().setLocalScale({4, 1, 4});
    ground->addComponent<MeshRenderer>().shape = Shape::Plane;
    for (int i = 0; i < 199; ++i) {
      Object* o = Object::create("Prop " + std::to_string(i));
      o->transform().setPosition({static_cast<float>(i % 15 - 7) * 2.f, 0.6f, static_cast<float>(i / 15) * 2.f - 4});
      o->transform().setRotation(math::euler({0, static_cast<float>(i * 37 % 360), 0}));
      auto& mr = o->addComponent<MeshRenderer>();
      mr.shape = static_cast<Shape>(i % 5);
      mr.color = {0.3f + (i % 7) * 0.1f, 0.4f + (i % 3) * 0.2f, 0.8f - (i % 5) * 0.1f, 1};
    }
    for (int i = 0; i < 3; ++i) {
      Object* fx = Object::create("Fx " + std::to_string(i));
      fx->transform().setPosition({static_cast<float>(i - 1) * 4.f, 1, 0});
      fx->transform().setRotation(math::euler({-90, 0, 0}));
      auto& ps = fx->addComponent<ParticleSystem>();
      ps.loop = true;
      ps.rate = 60;
      ps.startLifetime = {1, 1.5f};
      ps.startSpeed = {2, 4};
      ps.startSize = {0.15f, 0.3f};
      ps.gravity = 0.5f;
      ps.blend = i == 1 ? ParticleBlend::Additive : ParticleBlend::Alpha;
    }
    // HUD: 20 elements of panels, icons, bars and texts.
    Object* canvas = Object::createWith<ui::RectTransform>("HUD");
    canvas->addComponent<ui::Canvas>();
    for (int i = 0; i < 5; ++i) {
      float y = -60.f - i * 90.f;
      auto* panel = rect("Panel", &canvas->transform(), {0, 1}, {0, 1}, {150, y}, {260, 70});
      auto& img = panel->addComponent<ui::Image>();
      img.sprite = "panel";
      img.type = ui::ImageType::Sliced;
      img.border = Vec4(20.f);
      img.color = {0, 0, 0, 0.5f};
      auto* icon = rect("Icon", &panel->transform(), {0, 0.5f}, {0, 0.5f}, {40, 0}, {50, 50});
      icon->addComponent<ui::Image>().sprite = i % 2 ? "icon_coin" : "icon_heart";
      auto* bar = rect("Bar", &panel->transform(), {0, 0.5f}, {0, 0.5f}, {160, -20}, {150, 16});
      auto& fill = bar->addComponent<ui::Image>();
      fill.type = ui::ImageType::Filled;
      fill.setFillAmount(0.3f + 0.15f * i);
      fill.color = {0.9f, 0.2f, 0.2f, 1};
      auto* label = rect("Label", &panel->transform(), {0, 0.5f}, {0, 0.5f}, {160, 12}, {150, 30});
      auto& t = label->addComponent<ui::Text>();
      t.setText("<b>Score</b> " + std::to_string(1000 * (i + 1)));
      t.fontSize = 22;
    }
    std::string error;
    DesktopOptions o;
    o.hidden = true;
    o.vsync = false;
    wd->session = DesktopSession::open(*wd->engine, o, error);
    if (!wd->session) {
      fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    wd->w = wd->session->window().drawableWidth();
    wd->h = wd->session->window().drawableHeight();
    for (int i = 0; i < 30; ++i) wd->session->frame();  // particles up, shaders compiled
    wd->session->renderer().captureBaseline();
    // A look at the scene: BULWARK_BENCH_SCREENSHOT=file.png.
    if (const char* shot = std::getenv("BULWARK_BENCH_SCREENSHOT")) wd->session->frame(std::nullopt, shot);
    return wd;
  }();
  return *w;
}

void BM_RenderFrame(benchmark::State& state) {
  World& w = world();
  auto& r = w.session->renderer();
  for (auto _ : state) {
    r.render(w.w, w.h);
    glFinish();
  }
  state.counters["draw_calls"] = r.stats().drawCalls;
  state.counters["meshes"] = static_cast<double>(r.stats().meshes);
  state.counters["particles"] = static_cast<double>(r.stats().particles);
  state.counters["ui_items"] = static_cast<double>(r.stats().uiNodes);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// The sun's shadow map alone (set against the whole frame, it decides whether blob shadows would be
// needed instead); the baseline draws the same triangles from one buffer in one call.
Mat4 benchLight() { return ScenePass::fitSunMatrix(Vec3(0.5f, -0.7f, 0.5f), Mat4(1.f), Mat4(1.f), 40.f); }

void BM_ShadowPass(benchmark::State& state) {
  World& w = world();
  auto& r = w.session->renderer();
  r.render(w.w, w.h);
  Mat4 light = benchLight();
  for (auto _ : state) {
    r.scene().renderShadows(light);
    glFinish();
  }
}
BENCHMARK(BM_ShadowPass)->Unit(benchmark::kMillisecond);

void BM_ShadowPass_Baseline(benchmark::State& state) {
  World& w = world();
  auto& r = w.session->renderer();
  r.render(w.w, w.h);
  Mat4 light = benchLight();
  for (auto _ : state) {
    r.renderShadowsBaseline(light);
    glFinish();
  }
}
BENCHMARK(BM_ShadowPass_Baseline)->Unit(benchmark::kMillisecond);

void BM_RenderFrame_Baseline(benchmark::State& state) {
  World& w = world();
  auto& r = w.session->renderer();
  for (auto _ : state) {
    r.renderBaseline(w.w, w.h);
    glFinish();
  }
  state.counters["draw_calls"] = 4;  // shadow, lit, particles, UI
}
BENCHMARK(BM_RenderFrame_Baseline)->Unit(benchmark::kMillisecond);

// The CPU side of one frame: visibility, sorting, instance, particle and UI buffers built and the draw
// list issued, every drawing or state call recorded instead of reaching the driver.
void BM_RenderSubmit(benchmark::State& state) {
  World& w = world();
  auto& r = w.session->renderer();
  bench_gl::Recorder recorder;
  auto& rec = bench_gl::recording();
  for (auto _ : state) {
    rec.clear();
    r.render(w.w, w.h);
    benchmark::DoNotOptimize(rec.calls.data());
  }
  state.counters["gl_calls"] = static_cast<double>(rec.calls.size());
  state.counters["meshes"] = static_cast<double>(r.stats().meshes);
  state.counters["quads"] = static_cast<double>(r.stats().particles);
}
BENCHMARK(BM_RenderSubmit)->Unit(benchmark::kMicrosecond);

// The same frame's buffers filled from plain arrays already in draw order (the bytes the frame
// uploaded, captured once), and the same calls issued to the same recorder.
void BM_RenderSubmit_Baseline(benchmark::State& state) {
  World& w = world();
  auto& r = w.session->renderer();
  bench_gl::Recorder recorder;
  auto& rec = bench_gl::recording();
  rec.clear();
  rec.keepPayloads = true;
  r.render(w.w, w.h);
  rec.keepPayloads = false;
  const std::vector<bench_gl::Call> calls = rec.calls;
  std::vector<uint64_t> args = rec.args;
  const std::vector<std::vector<unsigned char>> sorted = rec.payloads;
  std::vector<std::vector<unsigned char>> buffers(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) buffers[i].resize(sorted[i].size());
  for (auto _ : state) {
    rec.clear();
    for (const bench_gl::Call& c : calls) {
      uint64_t* a = args.data() + c.firstArg;
      if (c.payload >= 0) {
        auto& buffer = buffers[static_cast<size_t>(c.payload)];
        const auto& from = sorted[static_cast<size_t>(c.payload)];
        std::memcpy(buffer.data(), from.data(), from.size());
        a[c.dataArg] = bench_gl::toWord(static_cast<const void*>(buffer.data()));
      }
      c.replay(a);
    }
    benchmark::DoNotOptimize(rec.calls.data());
  }
  // The same work as the measured frame: its calls, its meshes and quads, every byte it uploads.
  size_t bytes = 0;
  for (const auto& p : sorted) bytes += p.size();
  state.counters["gl_calls"] = static_cast<double>(rec.calls.size());
  state.counters["meshes"] = static_cast<double>(r.stats().meshes);
  state.counters["quads"] = static_cast<double>(r.stats().particles);
  state.counters["upload_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderSubmit_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

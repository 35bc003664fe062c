// 1,000 animators stepping one frame of curves and events, against the same curves on a plain array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

using namespace engine::anim;

namespace {

constexpr int kAnimators = 1000;
constexpr float kDt = 1.f / 60.f;
constexpr float kLength = 1.5f;

class Listener : public engine::Component {
 public:
  int beats = 0;
  void beat() { ++beats; }
};

AnimationCurve wave(float amplitude, float phase) {
  std::vector<Keyframe> keys;
  for (int i = 0; i <= 6; ++i) {
    const float t = kLength * i / 6.f;
    keys.push_back({t, amplitude * std::sin(phase + t * 4.f), amplitude * 4.f * std::cos(phase + t * 4.f),
                    amplitude * 4.f * std::cos(phase + t * 4.f)});
  }
  return AnimationCurve(std::move(keys));
}

std::shared_ptr<AnimationClip> makeClip() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "bench";
  clip->length = kLength;
  clip->loop = true;
  for (const char* path : {"Sword", "Shield"}) {
    ClipTrack t;
    t.path = path;
    t.set(Channel::PosX, wave(0.3f, 0.f));
    t.set(Channel::PosY, wave(0.2f, 1.f));
    t.set(Channel::PosZ, wave(0.1f, 2.f));
    clip->tracks.push_back(std::move(t));
  }
  clip->events.push_back({0.25f, "Beat", {}, false});
  clip->events.push_back({1.0f, "Beat", {}, false});
  return clip;
}

void BM_AnimatorUpdate(benchmark::State& state) {
  engine::log::setEcho(false);
  engine::Engine engine;
  registerAnimTypes();
  auto& reg = engine::ComponentRegistry::instance();
  if (!reg.find("BenchListener")) {
    reg.add<Listener>("BenchListener");
    reg.op<Listener>("Beat", &Listener::beat);
  }
  auto controller = std::make_shared<AnimatorController>();
  controller->addState("Play", makeClip());
  for (int i = 0; i < kAnimators; ++i) {
    engine::Object* o = engine::Object::create("Fighter");
    engine::Object::create("Sword", &o->transform());
    engine::Object::create("Shield", &o->transform());
    o->addComponent<Listener>();
    auto& a = o->addComponent<Animator>();
    a.setController(controller);
    a.update(kDt * static_cast<float>(i % 90));  // spread the animators over the clip
  }
  for (auto _ : state) updateAnimators(kDt);
  state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_AnimatorUpdate);

void BM_AnimatorUpdate_Baseline(benchmark::State& state) {
  auto clip = makeClip();
  std::vector<double> times(kAnimators);
  for (int i = 0; i < kAnimators; ++i) times[i] = kDt * (i % 90);
  std::vector<float> out(kAnimators * 6);
  for (auto _ : state) {
    for (int i = 0; i < kAnimators; ++i) {
      times[i] += kDt;
      const float t = clip->localTime(times[i]);
      float* o = &out[i * 6];
      int k = 0;
      for (const ClipTrack& track : clip->tracks)
        for (int c = 0; c < 3; ++c) o[k++] = track.curves[c].evaluate(t);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_AnimatorUpdate_Baseline);

}  // namespace

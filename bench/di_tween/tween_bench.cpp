// Per-frame cost of the tween library against a hand-written loop doing the same arithmetic.
#include <benchmark/benchmark.h>

#include <vector>

#include "tween/manager.hpp"
#include "tween/tween.hpp"

namespace {

// Advances 10,000 float tweens per iteration, once through the library's manager and once through
// an array of PlainTween records. Both use the same end values, duration and mix of easings, so
// the arithmetic matches.
constexpr int kTweens = 10000;
constexpr float kDt = 1.f / 60.f;

// i % 31 runs from 0 to 30, so the result covers enum values 1 to 31; i = 31 wraps back to 1.
tween::Ease mixedEase(int i) { return static_cast<tween::Ease>(1 + i % 31); }  // linear .. in-out bounce

struct Animated {
  float value = 0.f;
  float other = 0.f;  // objects carry more than the tweened field
};

void BM_TweenUpdate(benchmark::State& state) {
  auto& manager = tween::detail::Manager::get();
  manager.reset();
  std::vector<Animated> objects(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    // The lambdas keep this raw pointer, so objects is sized up front and must not grow while the
    // tweens run.
    Animated* o = &objects[i];
    // Long enough to stay running for the whole measurement.
    tween::to<float>([o] { return o->value; }, [o](const float& v) { o->value = v; }, 1.f + static_cast<float>(i % 7),
                     1e6f)
        .setEase(mixedEase(i));
  }
  int64_t frame = 1;
  for (auto _ : state) {
    manager.update(kDt, kDt, frame++);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(objects.data());
  // Drops the tweens before objects is destroyed, since their setters still point into it.
  manager.reset();
}
BENCHMARK(BM_TweenUpdate);

struct PlainTween {
  float start, end, duration, elapsed;
  tween::EaseFn ease;
  float* target;
};

void BM_TweenUpdate_Baseline(benchmark::State& state) {
  std::vector<Animated> objects(kTweens);
  std::vector<PlainTween> tweens(kTweens);
  for (int i = 0; i < kTweens; ++i)
    tweens[i] = {0.f, 1.f + static_cast<float>(i % 7), 1e6f, 0.f, tween::easeFunction(mixedEase(i)),
                 &objects[i].value};
  for (auto _ : state) {
    for (auto& t : tweens) {
      t.elapsed += kDt;
      float u = t.elapsed / t.duration;
      if (u > 1.f) u = 1.f;
      *t.target = t.start + (t.end - t.start) * t.ease(u, tween::kUnsetParam, tween::kUnsetParam);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(objects.data());
}
BENCHMARK(BM_TweenUpdate_Baseline);

}  // namespace

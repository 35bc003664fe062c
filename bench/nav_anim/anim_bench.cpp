// 1,000 animators stepping one frame of curves and events, against the same curves, pose writes and
// event calls on plain arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/affine.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

using namespace engine::anim;

namespace {

constexpr int kAnimators = 1000;
constexpr float kDt = 1.f / 60.f;
// One loop is 90 frames of kDt, so starting animator i at frame i % 90 covers the whole clip.
constexpr float kLength = 1.5f;

class Listener : public engine::Component {
 public:
  int beats = 0;
  void beat() { ++beats; }
};

// Samples amplitude * sin(phase + 4t) at seven keys 0.25 s apart. Both tangents of a key take the
// derivative there, so the slope is continuous across keys.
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
  // The baseline depends on this order: Sword is pose 0 and Shield pose 1 of each animator, and
  // curves 0, 1 and 2 are read as x, y and z.
  for (const char* path : {"Sword", "Shield"}) {
    ClipTrack t;
    t.path = path;
    t.set(Channel::PosX, wave(0.3f, 0.f));
    t.set(Channel::PosY, wave(0.2f, 1.f));
    t.set(Channel::PosZ, wave(0.1f, 2.f));
    clip->tracks.push_back(std::move(t));
  }
  // Two events per 90-frame loop, so about 22 of the 1,000 animators cross one in a given frame.
  clip->events.push_back({0.25f, "Beat", {}, false});
  clip->events.push_back({1.0f, "Beat", {}, false});
  return clip;
}

void BM_AnimatorUpdate(benchmark::State& state) {
  engine::log::setEcho(false);
  engine::Engine engine;
  registerAnimTypes();
  auto& reg = engine::ComponentRegistry::instance();
  // The registry outlives this function, which the library may call several times while it settles
  // the iteration count, so the type is added just once.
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

// The same frame on plain arrays: the same curves evaluated, each child's local pose written and its
// 3x4 local matrix rebuilt (as a transform does when its pose is set), and a plain callback for each
// event the frame crosses.
struct PlainPose {
  engine::Vec3 position{0.f};
  engine::Quat rotation{1.f, 0.f, 0.f, 0.f};
  engine::Vec3 scale{1.f};
  engine::math::Affine local;
};

void BM_AnimatorUpdate_Baseline(benchmark::State& state) {
  auto clip = makeClip();
  std::vector<double> times(kAnimators);
  for (int i = 0; i < kAnimators; ++i) times[i] = kDt * (i % 90);
  std::vector<PlainPose> poses(kAnimators * 2);
  std::vector<int> beats(kAnimators);
  void (*beat)(int&) = [](int& count) { ++count; };
  // The compiler must now assume the pointer may have changed, so it cannot inline the callback
  // and each event costs an indirect call.
  benchmark::DoNotOptimize(beat);
  const double len = clip->length;
  for (auto _ : state) {
    for (int i = 0; i < kAnimators; ++i) {
      const double from = times[i], to = from + kDt;
      times[i] = to;
      // Events in (from, to], looping.
      const double base = std::floor(from / len) * len;
      // A frame crossing the loop end needs two passes: from 1.49 to 1.507, bases 0 and 1.5 are
      // both scanned. From 1.74 the base is 1.5, so the event at 0.25 falls at 1.75 and fires. An
      // event exactly on a frame boundary belongs to the frame ending there, so it is not counted
      // twice.
      for (double loopBase = base; loopBase <= to; loopBase += len)
        for (const ClipEvent& e : clip->events) {
          const double at = loopBase + e.time;
          if (at > from && at <= to) beat(beats[i]);
        }
      const float t = clip->localTime(to);
      for (size_t k = 0; k < clip->tracks.size(); ++k) {
        const ClipTrack& track = clip->tracks[k];
        // Animator 3's Shield is at 3 * 2 + 1 = 7. The array holds two poses per animator, so a
        // third track in makeClip needs a larger one.
        PlainPose& pose = poses[static_cast<size_t>(i) * 2 + k];
        pose.position = {track.curves[0].evaluate(t), track.curves[1].evaluate(t), track.curves[2].evaluate(t)};
        pose.local = engine::math::Affine::fromTrs(pose.position, pose.rotation, pose.scale);
      }
    }
    // Nothing reads these arrays afterwards; without the barriers the compiler could drop the
    // writes being measured.
    benchmark::DoNotOptimize(poses.data());
    benchmark::DoNotOptimize(beats.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_AnimatorUpdate_Baseline);

}  // namespace

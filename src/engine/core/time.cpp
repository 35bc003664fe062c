/*
 * Keeps the frame count and the scaled and unscaled clocks in one static State. State::advance
 * moves them each frame, by a fixed step or by measured real time, and the getters read the
 * result.
 */
#include "engine/core/time.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace engine {

namespace {
double wallSeconds() {
  using namespace std::chrono;
  // A steady clock doesn't jump when the system time is adjusted.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Time::State& Time::state() {
  static State s;
  return s;
}

void Time::State::advance(double realDelta) {
  ++frame;
  if (fixed) {
    unscaledDt = step;
    // Products of the frame count, not running sums: the same frame gives the same time every run.
    unscaled = static_cast<double>(frame) * step;
    // With a step of 1/60 s and the scale set from 1 to 0.5 at frame 60, frame 90 reads 1 + 30/60
    // * 0.5 = 1.25 s.
    scaled = anchorScaled + static_cast<double>(frame - anchorFrame) * step * static_cast<double>(scale);
    scaledDt = step * scale;
  } else {
    // A stall of 2.5 s counts as 0.1 s at the default maxDelta, and a negative delta as 0.
    unscaledDt = std::clamp(realDelta, 0.0, maxDelta);
    scaledDt = unscaledDt * scale;
    unscaled += unscaledDt;
    scaled += scaledDt;
  }
}

void Time::State::startClock() { startWall = wallSeconds(); }

float Time::deltaTime() { return static_cast<float>(state().scaledDt); }
float Time::unscaledDeltaTime() { return static_cast<float>(state().unscaledDt); }
double Time::time() { return state().scaled; }
double Time::unscaledTime() { return state().unscaled; }
double Time::realtimeSinceStartup() { return wallSeconds() - state().startWall; }
float Time::timeScale() { return state().scale; }
void Time::setTimeScale(float scale) {
  State& s = state();
  scale = std::max(0.f, scale);
  if (scale == s.scale) return;
  // Re-anchor so scaled time stays continuous across the change.
  s.anchorScaled = s.scaled;
  s.anchorFrame = s.frame;
  s.scale = scale;
}
double Time::elapsedSince(double start) { return state().scaled - start; }

double Time::limitTolerance(double limit) {
  const State& s = state();
  // A scale above 1 doesn't widen the tolerance; at scale 0 only the rounding term is left. At
  // scale 1 and 1/60 s steps, the first term is about 1.7e-8 s.
  double grid = s.step * std::min(1.0, static_cast<double>(s.scale));
  double magnitude = std::max({1.0, std::abs(s.scaled), std::abs(s.unscaled), std::abs(limit)});
  return 1e-6 * grid + 8.0 * std::numeric_limits<double>::epsilon() * magnitude;
}

bool Time::withinLimit(double span, double limit) { return span <= limit + limitTolerance(limit); }
bool Time::reachedLimit(double span, double limit) { return span >= limit - limitTolerance(limit); }
bool Time::elapsedWithin(double start, double limit) { return withinLimit(elapsedSince(start), limit); }

int64_t Time::frameCount() { return state().frame; }
bool Time::fixedStep() { return state().fixed; }
double Time::step() { return state().step; }

}  // namespace engine

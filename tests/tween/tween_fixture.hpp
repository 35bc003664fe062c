#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "tween/tween.hpp"

// A headless engine with the fixed 1/60 s step. A tween made between frames makes its first
// step in the next frame, so after n frames it has run n / 60 seconds.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::setEcho(false);
    engine::EngineConfig cfg;
    cfg.fixedStep = true;
    cfg.step = 1.0 / 60.0;
    cfg.seed = 1;
    engine_ = std::make_unique<engine::Engine>(cfg);
    tween::install();
  }
  void TearDown() override {
    engine_.reset();
    engine::log::setEcho(true);
  }
  void frames(int n) { engine_->runFrames(n); }
  // Runs until `seconds` of tween time have passed since the tweens were made.
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  tween::Tween floatTween(float& v, float end, float duration) {
    return tween::to<float>([&v] { return v; }, [&v](const float& x) { v = x; }, end, duration);
  }

  std::unique_ptr<engine::Engine> engine_;
};

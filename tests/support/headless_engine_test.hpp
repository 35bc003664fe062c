#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

// A quiet headless engine with the fixed 1/60 s step and a seed, made fresh for every test.
class HeadlessEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log::setEcho(false);
    engine::EngineConfig cfg;
    cfg.fixedStep = true;
    cfg.step = 1.0 / 60.0;
    cfg.seed = 1;
    engine_ = std::make_unique<engine::Engine>(cfg);
  }
  void TearDown() override {
    engine_.reset();
    engine::log::setEcho(true);
  }
  void frames(int n) { engine_->runFrames(n); }
  static int64_t frame() { return engine::Time::frameCount(); }

  std::unique_ptr<engine::Engine> engine_;
};

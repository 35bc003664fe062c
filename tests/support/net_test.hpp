#pragma once
// A headless engine with an app folder of its own and the services settings in force for the test;
// pump() runs frames (in real time, so network answers arrive) until a condition holds.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/app.hpp"
#include "persistence/support.hpp"
#include "services/services_settings.hpp"
#include "support/headless_engine_test.hpp"

class NetTest : public HeadlessEngineTest {
 protected:
  void SetUp() override {
    savedFolder_ = engine::Application::appFolder();
    engine::Application::setAppFolder(dir_.path());
    HeadlessEngineTest::SetUp();
    settings_.connectTimeoutSeconds = 2;
    settings_.totalTimeoutSeconds = 0.5;  // /slow answers only when released
    settings_.backoffInitialSeconds = 0.01;
    settings_.backoffMaxSeconds = 0.05;
    apply();
  }
  void TearDown() override {
    HeadlessEngineTest::TearDown();
    services::ServicesSettings::Reset();
    engine::Application::setUrlOpener("xdg-open");
    engine::Application::setAppFolder(savedFolder_);
  }
  void apply() { services::ServicesSettings::SetCurrent(settings_); }
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_->runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  // Runs frames for a while of real time (for "nothing arrives" checks).
  void pumpFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      engine_->runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

  test_support::TempDir dir_;
  services::ServicesSettings settings_;
  std::filesystem::path savedFolder_;
};

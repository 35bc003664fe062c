/*
 * Gives each test a fresh engine with a Fighter object that has a Sword child, an EventProbe and
 * an Animator. Events fired by the animator reach the probe through operations registered under
 * their names, and the probe stores name, frame number and argument for the test to compare. A
 * test can also make the probe act in the middle of an event, through a callback or by writing the
 * AttackSpeed parameter. Types and operations are registered first, then the engine is built, then
 * the objects are created.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace anim_test {

// Records the clip events it receives, with the frame they came in.
class EventProbe : public engine::Component {
 public:
  struct Hit {
    std::string name;
    int64_t frame;
    int arg = 0;
  };
  std::vector<Hit> hits;
  float holdSpeed = -1.f;  // >= 0: SwingStartHold slows the attack, SwingEndHold restores it
  void record(const std::string& n, int arg = 0) { hits.push_back({n, engine::Time::frameCount(), arg}); }
  std::function<void()> onSwingStart;  // lets a test act from inside an event
  void swingStart() {
    record("SwingStart");
    // The hit is stored before the callback runs, so it counts even if the callback changes state,
    // swaps the controller or disables the animator.
    if (onSwingStart) onSwingStart();
  }
  void swingStartHold() {
    record("SwingStartHold");
    // With the default of -1 the event is recorded and nothing else; 0 is a real speed and is
    // written.
    if (holdSpeed >= 0) getComponent<engine::anim::Animator>()->setFloat("AttackSpeed", holdSpeed);
  }
  void swingEndHold() {
    record("SwingEndHold");
    if (holdSpeed >= 0) getComponent<engine::anim::Animator>()->setFloat("AttackSpeed", 1.f);
  }
  void count(int n) { record("Count", n); }
  void idleBeat() { record("IdleBeat"); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.name);
    return out;
  }
};

inline void registerProbe() {
  auto& r = engine::ComponentRegistry::instance();
  // SetUp runs for each test but the registry is one shared instance, so later calls stop here
  // instead of registering twice.
  if (r.find("EventProbe")) return;
  r.add<EventProbe>("EventProbe");
  r.op<EventProbe>("SwingStart", &EventProbe::swingStart);
  r.op<EventProbe>("SwingStartHold", &EventProbe::swingStartHold);
  r.op<EventProbe>("SwingEndHold", &EventProbe::swingEndHold);
  r.op<EventProbe>("Count", &EventProbe::count);
  r.op<EventProbe>("IdleBeat", &EventProbe::idleBeat);
}

// An engine with one animated object "Fighter" that has a child "Sword" and an event probe.
class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::anim::registerAnimTypes();
    registerProbe();
    engine::EngineConfig cfg;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.seed = 3;
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::log::setEcho(false);
    fighter_ = engine::Object::create("Fighter");
    sword_ = engine::Object::create("Sword", &fighter_->transform());
    probe_ = &fighter_->addComponent<EventProbe>();
    animator_ = &fighter_->addComponent<engine::anim::Animator>();
  }
  void TearDown() override {
    engine_.reset();
    engine::log::setEcho(true);
  }
  // Frames run since the animator started.
  int64_t frame() const { return engine::Time::frameCount(); }

  std::unique_ptr<engine::Engine> engine_;
  engine::Object* fighter_ = nullptr;
  engine::Object* sword_ = nullptr;
  EventProbe* probe_ = nullptr;
  engine::anim::Animator* animator_ = nullptr;
};

}  // namespace anim_test

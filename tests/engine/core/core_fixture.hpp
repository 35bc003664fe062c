/*
 * Gives the core tests an engine over a scratch folder and a component that logs its life-cycle
 * calls. SetUp registers Probe, empties the journal and then builds the engine, so a test starts
 * with a clean record. Tests write scene files or create objects, run frames and compare the
 * journal's order with what they expect.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"

namespace testing_support {

// Records life-cycle calls of Probe components in order.
inline std::vector<std::string>& journal() {
  // A static inside an inline function is one object for the whole program, so every source file
  // sees the same journal.
  static std::vector<std::string> j;
  return j;
}

class Probe : public engine::Component {
 public:
  std::string tag = "p";
  bool throwInUpdate = false;
  bool destroySelfInUpdate = false;
  int updates = 0;
  void awake() override { journal().push_back(tag + ".awake"); }
  void onEnable() override { journal().push_back(tag + ".enable"); }
  void start() override { journal().push_back(tag + ".start"); }
  void update() override {
    // Counted and logged before the object destroys itself or throws, so the failing update still
    // shows in the record.
    ++updates;
    journal().push_back(tag + ".update");
    if (destroySelfInUpdate) object().destroy();
    if (throwInUpdate) throw std::runtime_error("boom in " + tag);
  }
  void lateUpdate() override { journal().push_back(tag + ".late"); }
  void onDisable() override { journal().push_back(tag + ".disable"); }
  void onDestroy() override { journal().push_back(tag + ".destroy"); }
  void ping() { journal().push_back(tag + ".ping"); }
  void setTag(const std::string& t) { tag = t; }
};

inline void registerProbe() {
  auto& r = engine::ComponentRegistry::instance();
  // The registry outlives a single test while SetUp runs for each, so a second registration is
  // skipped.
  if (r.find("Probe")) return;
  // Scene files can set the tag; the two switches for update are set from code.
  r.add<Probe>("Probe", [](Probe& p, const engine::FieldReader& f) { f("tag", p.tag); });
  r.op<Probe>("Ping", &Probe::ping);
  r.op<Probe>("SetTag", &Probe::setTag);
}

// An engine over a temporary assets folder that tests fill with files.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("bulwark_core_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "templates");
    registerProbe();
    journal().clear();
    engine::EngineConfig cfg;
    cfg.assets = root_;
    cfg.seed = 42;
    cfg.appFolder = root_ / "app";
    engine_ = std::make_unique<engine::Engine>(cfg);
  }
  void TearDown() override {
    // The engine is destroyed before its assets folder is deleted.
    engine_.reset();
    std::filesystem::remove_all(root_);
  }
  void write(const std::string& rel, const std::string& text) {
    // The parent folder must exist already, as scenes and templates do after SetUp; otherwise the
    // stream fails to open without throwing and nothing is written.
    std::ofstream(root_ / rel) << text;
  }
  std::filesystem::path root_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support

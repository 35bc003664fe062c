#pragma once
// The engine instance: owns objects, scenes, assets and the frame loop. One at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/frame_loop.hpp"

namespace engine {

class Object;
class SceneManager;
class AssetStore;
class ObjectStore;

struct EngineConfig {
  std::filesystem::path assets;  // empty: the project's assets folder
  bool fixedStep = true;
  double step = 1.0 / 60.0;
  std::optional<uint64_t> seed;
  int width = 540;
  int height = 960;
  std::filesystem::path appFolder;  // empty: keep Application's current folder
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static bool exists();

  // One frame in DESIGN order. Under a fixed step every frame is one step and the argument is not
  // used; in real-time mode it is the frame's length (clamped to Time's maxDelta).
  void runFrame();
  void runFrame(double realDeltaSeconds);
  void runFrames(int count);
  // Runs frames until `done` is true (checked after each frame); false if maxFrames ran out.
  bool runUntil(const std::function<bool()>& done, int maxFrames);

  FrameLoop& loop() { return loop_; }
  SceneManager& scenes() { return *scenes_; }
  AssetStore& assets() { return *assets_; }
  ObjectStore& objects() { return *objects_; }
  const EngineConfig& config() const { return config_; }

  // Runs on new object trees (scene loads, instances) after they are built and before they wake.
  Event<const std::vector<Object*>&> beforeAwake;
  // A before-awake handler that can't make the tree ready refuses it: the scene load or instance then
  // fails with a LoadError giving the reason, and the tree goes without waking.
  void refuseTree(std::string reason) { refusals_.push_back(std::move(reason)); }
  // Raised when the engine is being torn down, before objects are destroyed.
  Event<> shuttingDown;

  // The project's assets folder, found from the executable or the source tree.
  static std::filesystem::path defaultAssetsFolder();

 private:
  EngineConfig config_;
  FrameLoop loop_;
  std::unique_ptr<ObjectStore> objects_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<AssetStore> assets_;
  std::vector<std::string> refusals_;
  friend class Builder;
};

// Shorthands for the current engine.
SceneManager& scenes();
AssetStore& assets();

}  // namespace engine

#pragma once
// Scene contexts: a component on a scene object (its name finds it, e.g. "[GAME CONTEXT]") that
// holds the scene's installers. It runs by itself when its scene loads, or when asked; its
// container sees the project context's bindings and signals; it ends with its object.
//
// File form: {"type": "SceneContext", "autoRun": false, "contractNames": ["Game"],
//             "installers": [{"type": "GameInstaller", ...settings}], "lateInstallers": [...]}
// A scene decorator context adds installers to the scene context whose contract name it names:
//            {"type": "SceneDecoratorContext", "decoratedContractName": "Game", "installers": [...]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "di/engine_context.hpp"
#include "di/inject.hpp"
#include "di/installer.hpp"
#include "engine/core/object.hpp"

namespace di {

class SceneDecoratorContext;

class SceneContext : public engine::Component {
 public:
  static constexpr const char* TypeName = "SceneContext";
  SceneContext() = default;
  SceneContext(const SceneContext&) = delete;
  ~SceneContext() override;

  bool autoRun = true;
  std::vector<std::string> contractNames;
  std::vector<std::unique_ptr<Installer>> installers;
  std::vector<std::unique_ptr<Installer>> lateInstallers;

  // Installs and starts the context (project context first), injecting every object of the scene.
  // Raises on binding errors; the context then has not started. Running twice does nothing.
  void run();
  bool running() const { return context_ && context_->running(); }
  bool hasRun() const { return context_ != nullptr; }
  // Valid once run() was called.
  Container& container();
  EngineContext* context() const { return context_.get(); }

  // The first scene context in the loaded scenes whose object has that name (inactive included).
  static SceneContext* find(std::string_view objectName);
  // Like find, then runs it; raises "[RunContextProcess]"-style errors when there is none.
  static SceneContext& runByName(std::string_view objectName);

  void onDestroy() override;

 private:
  class Impl;
  std::unique_ptr<EngineContext> context_;
};

class SceneDecoratorContext : public engine::Component {
 public:
  static constexpr const char* TypeName = "SceneDecoratorContext";
  SceneDecoratorContext() = default;
  SceneDecoratorContext(const SceneDecoratorContext&) = delete;

  std::string decoratedContractName;
  std::vector<std::unique_ptr<Installer>> installers;
  std::vector<std::unique_ptr<Installer>> lateInstallers;

  // Given the decorated context's container: injects this scene's objects, then installs the
  // installers and the late installers, in this order.
  void run(Container& c);
};

}  // namespace di

#pragma once
// A context driven by the engine's frame: tickables at the Tick phase, late tickables after the
// late updates.
#include "di/context.hpp"

namespace di {

class EngineContext : public Context {
 public:
  static constexpr int kLateTickOrder = 100;
  using Context::Context;
  ~EngineContext() override;

 protected:
  void started() override;
  void stopping() override;

 private:
  int tickId_ = 0;
  int lateTickId_ = 0;
};

// The project context: one for the whole run, made on first need from assets/ProjectContext.json
// ({"installers": [{"type": "InstallerName", ...settings}]}), ended with the engine.
class ProjectContext {
 public:
  static EngineContext& ensure();
  static EngineContext* current();
  static bool exists() { return current() != nullptr; }
  // Disposes the project context (the engine shutting down; tests).
  static void reset();
};

}  // namespace di

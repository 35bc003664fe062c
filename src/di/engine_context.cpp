/*
 * Ties a context to the engine's loop and keeps the single project context. started() adds the two
 * tick callbacks and stopping() removes them by id, so they last only while the context runs.
 * ProjectContext::ensure() builds the context from the installers listed in the project asset and
 * runs it, and reset() disposes it.
 */
#include "di/engine_context.hpp"

#include <memory>

#include "di/engine_hooks.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/builder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/json_value.hpp"

namespace di {

// Disposing in the base destructor would be too late: stopping() would no longer resolve to this
// class, and the loop would keep callbacks that hold a dangling this.
EngineContext::~EngineContext() { dispose(); }

void EngineContext::started() {
  if (!engine::Engine::exists()) return;
  auto& loop = engine::Engine::current().loop();
  tickId_ = loop.add(engine::Phase::Tick, 0, [this] { tick(); }, "di.tick");
  lateTickId_ = loop.add(engine::Phase::LateUpdate, kLateTickOrder, [this] { lateTick(); }, "di.lateTick");
}

void EngineContext::stopping() {
  if (!engine::Engine::exists()) return;
  auto& loop = engine::Engine::current().loop();
  // An id of 0 means nothing was registered, as when no engine existed at start.
  if (tickId_) loop.remove(tickId_);
  if (lateTickId_) loop.remove(lateTickId_);
  tickId_ = lateTickId_ = 0;
}

namespace {

// Never destroyed: the project context ends with the engine (ProjectContext::reset at shutdown),
// and an engine held in a static may shut down after this file's statics would be gone.
std::unique_ptr<EngineContext>& projectSlot() {
  static auto* slot = new std::unique_ptr<EngineContext>;
  return *slot;
}

class ProjectContextImpl : public EngineContext {
 public:
  ProjectContextImpl() { container().setName("ProjectContext"); }

 protected:
  void beforeInstall() override {
    container().setKeepObjectsAcrossScenes(true);
  }
};

void readInstallers(EngineContext& ctx) {
  auto& store = engine::Engine::current().assets();
  if (!store.exists("ProjectContext")) return;  // a project without one has an empty context
  auto doc = store.loadJson("ProjectContext");
  engine::LoadContext load;
  load.file = store.resolve("ProjectContext").string();
  for (auto& installer : readInstallerList(engine::FieldReader(doc.get(), &load), "installers"))
    ctx.addInstaller(std::move(installer));
}

}  // namespace

EngineContext& ProjectContext::ensure() {
  auto& slot = projectSlot();
  if (slot) return *slot;
  if (engine::Engine::exists()) attachToEngine(engine::Engine::current());
  auto ctx = std::make_unique<ProjectContextImpl>();
  readInstallers(*ctx);
  // Stored before run(), so that an installer or initialisable calling ensure() gets this context
  // instead of building a second one; a failed run empties the slot again.
  slot = std::move(ctx);
  try {
    slot->run();
  } catch (...) {
    slot.reset();
    throw;
  }
  return *slot;
}

EngineContext* ProjectContext::current() { return projectSlot().get(); }

void ProjectContext::reset() {
  // Emptying the slot first makes current() return null while the context's objects are being
  // disposed.
  auto ctx = std::move(projectSlot());
  if (ctx) ctx->dispose();
}

std::vector<std::unique_ptr<Installer>> readInstallerList(const engine::FieldReader& r, std::string_view key) {
  std::vector<std::unique_ptr<Installer>> out;
  for (const engine::FieldReader& entry : r.array(key)) {
    std::string type;
    entry.read("type", type);
    if (type.empty()) entry.fail("type", "an installer entry needs a \"type\"");
    if (!InstallerRegistry::instance().has(type)) entry.fail("type", "unknown installer '" + type + "'");
    auto installer = InstallerRegistry::instance().create(type);
    // The installer reads its settings from the same entry that holds its "type".
    installer->read(entry);
    out.push_back(std::move(installer));
  }
  return out;
}

}  // namespace di

#include "app/autoplay/autoplay_run.hpp"

#include <memory>
#include <string>

#include "di/engine_context.hpp"
#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "persistence/data_pool.hpp"
#include "persistence/executor/separate_thread_executor.hpp"
#include "persistence/services/storage_executors.hpp"

namespace app::autoplay {

namespace {
constexpr int SAVE_FRAMES_LIMIT = 600;  // ten seconds of frames for the last saves to land

template <class T>
size_t PendingOf(di::Container& c) {
  auto executor = c.tryResolve<utils::separate_thread_executor::ISeparateThreadExecutor<T>>();
  return executor ? executor->Pending() : 0;
}
}  // namespace

size_t PendingSaves() {
  di::EngineContext* project = di::ProjectContext::current();
  if (!project || !project->running()) return 0;
  di::Container& c = project->container();
  size_t pending = PendingOf<void>(c) + PendingOf<std::string>(c) + PendingOf<std::shared_ptr<orb_utils::DataPool>>(c);
  if (auto shared = c.tryResolve<orb_utils::dao::StorageExecutors>())
    pending += shared->strings.Pending() + shared->pools.Pending() + shared->plain.Pending();
  return pending;
}

AutoplayRun RunAutoplay(engine::Engine& eng, const AutoplaySettings& settings, std::optional<int64_t> frameCap) {
  AutoplayBot bot(settings);
  int64_t frames = 0;
  while (!bot.Done() && !bot.Stalled() && !engine::Application::quitRequested()) {
    if (frameCap && frames >= *frameCap) break;
    eng.runFrame();
    ++frames;
  }
  AutoplayRun run;
  run.finished = bot.Done();
  // The frames played; the wait for the last saves below lasts as long as the disk takes, so it
  // stays out of the report, which the same seed must repeat.
  const int64_t played = engine::Time::frameCount();
  if (run.finished)
    for (int i = 0; i < SAVE_FRAMES_LIMIT && PendingSaves() > 0 && !(frameCap && frames >= *frameCap); ++i) {
      eng.runFrame();
      ++frames;
    }
  run.report = bot.Report();
  run.report.frames = played;
  run.whereabouts = bot.Whereabouts();
  return run;
}

}  // namespace app::autoplay

/*
 * Carries out the steps that cover or uncover the screen and that run a scene context found by
 * name. A fade is asked for by firing a signal on the bus. Each step then reports through the
 * completion it was given, or through Fail.
 */
#include "app/scene_loading/scene_processes.hpp"

#include "di/scene_context.hpp"
#include "engine/core/log.hpp"
#include "game/combat/signals/general_signals.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "orb_utils/scene_loading/processes.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace game::scene_loading {

ProjectWindowBack::ProjectWindowBack(std::shared_ptr<di::SignalBus> signalBus, bool isShow, bool alreadyOpen,
                                     std::function<void()> onHidden)
    : _signalBus(std::move(signalBus)), _isShow(isShow), _onHidden(std::move(onHidden)) {
  // Requested in the constructor, so the window is opened before Do fires the signal.
  if (_isShow && !alreadyOpen)
    simple_ui::signals::SignalExtensions::OpenWindow<runtime::game::ui::windows::BlackScreenWindow>(
        *_signalBus, simple_ui::EWindowLayer::Project);
}

void ProjectWindowBack::Do(Completion complete) {
  ::signals::SignalBlackScreen signal;
  signal.IsShow = _isShow;
  signal.Duration = DURATION;
  signal.ChangeColor = engine::Color{0.f, 0.f, 0.f, 0.f};
  if (_isShow) {
    signal.Complete = [complete] { complete(); };
    _signalBus->fire(signal);
    return;
  }
  // Captures a copy of the callback, not `this`, so it still works if the step is destroyed before
  // the fade ends.
  signal.Complete = [onHidden = _onHidden] {
    if (onHidden) onHidden();
  };
  _signalBus->fire(signal);
  // Kept as a member because the destructor disposes it.
  _next = orb_utils::scene_loading::NextFrameUpdate(std::move(complete));
}

void RunContextProcess::Do(Completion complete) {
  di::SceneContext* context = di::SceneContext::find(_contextName);
  if (!context) {
    const std::string message = "[RunContextProcess] Cannot find context with name: " + _contextName;
    engine::log::error(message);
    Fail(message);
    return;
  }
  // A context that has already run counts as done: the chain goes on after the warning.
  if (context->hasRun())
    engine::log::warning("[RunContextProcess] Context has already run: " + _contextName);
  else
    context->run();  // a binding error throws: the processor ends the chain with it
  complete();
}

}  // namespace game::scene_loading

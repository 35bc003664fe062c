/*
 * Turns a fade request arriving as a signal into a tween on the view's image. The controller wraps
 * the requester's callback before handing it to the view, so that a finished fade-out first asks
 * for the window to close and then reports back. A view with no image reports completion at once,
 * so the requester is not left waiting.
 */
#include "game/screens/black_screen/black_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace runtime::game::ui::windows {

namespace {
bool allZero(const engine::Color& c) { return c.r == 0.f && c.g == 0.f && c.b == 0.f && c.a == 0.f; }
}  // namespace

void BlackScreenView::Show(std::function<void()> complete, bool isShow, float duration, const engine::Color& color) {
  if (!image) {
    engine::log::error("[BlackScreenView] No image to fade");
    if (complete) complete();
    return;
  }
  tween::kill(image);  // a fade still running is replaced, never left half way
  // All four channels at zero mean that no colour was given, so the image keeps its tint: (0, 0,
  // 0, 0) is skipped while (0, 0, 0, 1) paints it black.
  if (isShow && !allZero(color)) image->setColor(color);
  image->setAlpha(isShow ? 0.f : 1.f);
  // The image covers the screen while it is visible at all, so presses never reach what it hides.
  image->setRaycastTarget(true);
  tween::fade(*image, isShow ? 1.f : 0.f, duration)
      .setUpdate(true)
      .onComplete([this, isShow, complete = std::move(complete)] {
        if (!isShow && image) image->setColor(_defaultColor);
        if (complete) complete();
      });
}

BlackScreenViewController::BlackScreenViewController(std::shared_ptr<di::SignalBus> signalBus)
    : _signalBus(std::move(signalBus)) {}

void BlackScreenViewController::initialize() {
  _subscription = _signalBus->subscribe<::signals::SignalBlackScreen>([this](const ::signals::SignalBlackScreen& x) {
    BlackScreenView* view = GetView();
    if (!view) return;
    // Exactly 0 selects the default of 0.2 s, so a request cannot use 0 to ask for an instant
    // fade.
    const float duration = x.Duration == 0.f ? BlackScreenView::DEFAULT_DURATION : x.Duration;
    view->Show([this, isShow = x.IsShow, complete = x.Complete] { OnComplete(isShow, complete); }, x.IsShow,
               duration, x.ChangeColor);
  });
}

void BlackScreenViewController::OnComplete(bool isShow, const std::function<void()>& complete) {
  if (!isShow) simple_ui::signals::SignalExtensions::BackWindow(*_signalBus, simple_ui::EWindowLayer::Project);
  if (complete) complete();
}

}  // namespace runtime::game::ui::windows

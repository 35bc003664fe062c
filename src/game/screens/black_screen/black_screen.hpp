#pragma once
// The black screen: a full-screen image in the project layer that fades in to hide a scene change
// and out afterwards. Fades run in unscaled time so that a paused game still changes scenes.
#include <functional>
#include <memory>
#include <string>

#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/math.hpp"
#include "game/combat/signals/general_signals.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace engine::ui {
class Image;
}

namespace runtime::game::ui::windows {

class BlackScreenView : public simple_ui::abstracts::UiView {
 public:
  static constexpr float DEFAULT_DURATION = 0.2f;
  engine::ui::Image* image = nullptr;

  using UiView::Show;
  // Fades the image in (isShow) or out over `duration`; a non-transparent colour tints a fade-in.
  void Show(std::function<void()> complete, bool isShow, float duration, const engine::Color& color);
  const engine::Color& DefaultColor() const { return _defaultColor; }

 private:
  engine::Color _defaultColor{1.f, 1.f, 1.f, 1.f};
};

class BlackScreenViewController : public simple_ui::abstracts::UiController<BlackScreenView>,
                                  public di::IInitializable,
                                  public di::IDisposable {
 public:
  using Inject = di::Inject<di::SignalBus>;
  explicit BlackScreenViewController(std::shared_ptr<di::SignalBus> signalBus);
  void initialize() override;
  void dispose() override { _subscription.dispose(); }

 private:
  void OnComplete(bool isShow, const std::function<void()>& complete);
  std::shared_ptr<di::SignalBus> _signalBus;
  rx::Disposable _subscription;
};

class BlackScreenWindow : public simple_ui::abstracts::WindowBase, public simple_ui::abstracts::IPopUp {
 public:
  const std::string& Name() const override {
    static const std::string name = "BlackScreen";
    return name;
  }

 protected:
  void AddControllers() override { AddController<BlackScreenViewController>(); }
};

}  // namespace runtime::game::ui::windows

#pragma once
// The consent pop-up: a yes/no question in the scene layer whose answer reaches a callback. Back is
// refused until the first answer.
#include <functional>
#include <memory>
#include <string>

#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "reactive/disposable.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace engine {
class Object;
}
namespace engine::ui {
class Text;
class CanvasGroup;
}  // namespace engine::ui
namespace simple_ui::selectables {
class CustomButton;
}

namespace runtime::game::ui::windows {

class ConsentPopUpTarget : public simple_ui::abstracts::UiView {
 public:
  engine::ui::Text* Title = nullptr;
  simple_ui::selectables::CustomButton* Yes = nullptr;
  simple_ui::selectables::CustomButton* No = nullptr;
  engine::ui::CanvasGroup* canvasGroup = nullptr;
  engine::Object* blockMouse = nullptr;
};

class ConsentPopUpViewController : public simple_ui::abstracts::UiController<ConsentPopUpTarget>,
                                   public di::IInitializable,
                                   public di::IDisposable,
                                   public simple_ui::abstracts::ICheckWindowBack {
 public:
  static constexpr float FADE = 0.2f;
  static constexpr float SETTLE = 0.3f;
  using Inject = di::Inject<di::SignalBus>;
  explicit ConsentPopUpViewController(std::shared_ptr<di::SignalBus> signalBus);
  void initialize() override;
  void dispose() override { _subscriptions.dispose(); }
  bool HasBack() override { return _canBack; }

  void Confirm(bool value);

 protected:
  void OnShow() override;

 private:
  void SetBlocked(bool blocked);
  std::shared_ptr<di::SignalBus> _signalBus;
  std::function<void(bool)> _onComplete;
  bool _canBack = false;
  bool _answering = false;  // a fade-out is running: a second tap answers nothing
  rx::CompositeDisposable _subscriptions;
};

class ConsentWindow : public simple_ui::abstracts::WindowBase, public simple_ui::abstracts::IPopUp {
 public:
  const std::string& Name() const override {
    static const std::string name = "ConsentPopUp";
    return name;
  }

 protected:
  void AddControllers() override { AddController<ConsentPopUpViewController>(); }
};

namespace UiExtensions {
// Asks `title`; the answer arrives in `action` once the pop-up has faded out.
void OpenQuestionPopUp(di::SignalBus& signalBus, const std::string& title, std::function<void(bool)> action);
}  // namespace UiExtensions

}  // namespace runtime::game::ui::windows

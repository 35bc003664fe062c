/*
 * Puts a yes/no question to the player and hands the answer to a callback. The question signal
 * stores the callback and title and resets the flags, then the window opens and OnShow fades it in
 * with presses blocked. A button press goes to Confirm, which fades the pop-up out, calls the
 * callback and asks for the window to close. The two flags guard this path: one refuses a second
 * answer, the other refuses back until an answer was given.
 */
#include "game/screens/consent/consent.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace runtime::game::ui::windows {

using runtime::signals::SignalQuestionChoice;
using simple_ui::EWindowLayer;

namespace {
void clearSelection() {
  if (auto* es = engine::ui::EventSystem::current()) es->setSelectedGameObject(nullptr);
}
}  // namespace

ConsentPopUpViewController::ConsentPopUpViewController(std::shared_ptr<di::SignalBus> signalBus)
    : _signalBus(std::move(signalBus)) {}

void ConsentPopUpViewController::initialize() {
  _signalBus->subscribe<SignalQuestionChoice>([this](const SignalQuestionChoice& x) {
    _onComplete = x.Action;
    _canBack = false;
    _answering = false;
    if (ConsentPopUpTarget* v = GetView(); v && v->Title) v->Title->setText(x.Title);
  }).addTo(_subscriptions);
  // Checked after the signal subscription, so a question is still recorded when the view lacks a
  // button.
  ConsentPopUpTarget* v = GetView();
  if (!v || !v->Yes || !v->No) return;
  simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable(*v->No).subscribe([this] { Confirm(false); }).addTo(*v->No);
  simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable(*v->Yes).subscribe([this] { Confirm(true); }).addTo(*v->Yes);
}

void ConsentPopUpViewController::SetBlocked(bool blocked) {
  if (ConsentPopUpTarget* v = GetView(); v && v->blockMouse) v->blockMouse->setActive(blocked);
}

void ConsentPopUpViewController::OnShow() {
  ConsentPopUpTarget* v = GetView();
  if (!v) return;
  clearSelection();
  SetBlocked(true);
  if (!v->canvasGroup) return;
  tween::kill(v->canvasGroup);
  v->canvasGroup->alpha = 0.f;  // each show fades in from nothing
  // Presses stay blocked for the 0.2 s fade plus the 0.3 s settle, 0.5 s in all, so a tap meant
  // for the screen below cannot answer. Naming the canvas group as target lets the kill calls on
  // it find this sequence.
  tween::sequence()
      .append(tween::fade(*v->canvasGroup, 1.f, FADE))
      .appendInterval(SETTLE)
      .setUpdate(true)
      .setTarget(v->canvasGroup)
      .onComplete([this] {
        SetBlocked(false);
        ConsentPopUpTarget* view = GetView();
        if (!view || !view->No) return;
        view->No->select();
        engine::ui::BaseEventData e;
        view->No->onSelect(e);
      });
}

void ConsentPopUpViewController::Confirm(bool value) {
  ConsentPopUpTarget* v = GetView();
  // Drops a press that comes while an earlier answer is fading out or while the window is not
  // active.
  if (!v || _answering || !IsActive()) return;
  _answering = true;
  clearSelection();
  SetBlocked(true);
  auto finish = [this, value] {
    _answering = false;
    // Called through a copy: an action that asks another question replaces _onComplete while it is
    // still running.
    auto action = _onComplete;
    if (action) action(value);
    // Must precede the back request, because HasBack refuses it while this is false.
    _canBack = true;
    simple_ui::signals::SignalExtensions::BackWindow(*_signalBus, EWindowLayer::Local);
  };
  if (!v->canvasGroup) {
    finish();
    return;
  }
  tween::kill(v->canvasGroup);
  tween::fade(*v->canvasGroup, 0.f, FADE).setUpdate(true).setTarget(v->canvasGroup).onComplete(finish);
}

namespace UiExtensions {
void OpenQuestionPopUp(di::SignalBus& signalBus, const std::string& title, std::function<void(bool)> action) {
  // Fired before the window is opened, so that title and callback belong to this question when
  // OnShow runs.
  signalBus.fire(SignalQuestionChoice{title, std::move(action)});
  simple_ui::signals::SignalExtensions::OpenWindow<ConsentWindow>(signalBus, EWindowLayer::Local);
}
}  // namespace UiExtensions

}  // namespace runtime::game::ui::windows

#pragma once
// Screen controllers: plain objects that own a view and keep a history of the states their window
// gave them, so that going back undoes the last change.
#include <memory>
#include <stdexcept>
#include <vector>

#include "di/container.hpp"
#include "simple_ui/abstracts/ui_states.hpp"
#include "simple_ui/abstracts/ui_view.hpp"

namespace simple_ui::abstracts {

class IUiController {
 public:
  virtual ~IUiController() = default;
  virtual bool IsActive() const = 0;
  virtual bool InFocus() const = 0;
  virtual void SetState(const UiControllerState& state) = 0;
  virtual void ProcessStateOrder() = 0;
  virtual void ProcessState() = 0;
  virtual void Back() = 0;
  virtual std::vector<IUiElement*> GetUiElements() = 0;
  // The view's object while it lives (none for a controller without an engine view); windows use it
  // to tell which controls are theirs.
  virtual engine::Object* ViewObject() { return nullptr; }
};

// A controller that may refuse its window's back request.
class ICheckWindowBack {
 public:
  virtual ~ICheckWindowBack() = default;
  virtual bool HasBack() = 0;
};

template <class TView>
class UiController : public IUiController {
 public:
  using Interfaces = di::Interfaces<IUiController>;

  bool IsActive() const override { return _isActive; }
  bool InFocus() const override { return _inFocus; }

  void SetState(const UiControllerState& state) override {
    _currentState = state;
    _hasState = true;
    _states.push_back(state);
  }

  void ProcessStateOrder() override {
    RequireState();
    if (_currentState.IsActive) SetOrder(_currentState.Order);
  }

  void ProcessState() override {
    RequireState();
    if (_isActive != _currentState.IsActive) {
      _isActive = _currentState.IsActive;
      if (_isActive)
        Show();
      else
        Hide();
    }
    if (_inFocus != _currentState.InFocus) {
      _inFocus = _currentState.InFocus;
      OnHasFocus(_inFocus);
    }
  }

  void Back() override {
    if (!_states.empty()) _states.pop_back();
    if (!_states.empty()) {
      UiControllerState previous = _states.back();
      _states.pop_back();
      SetState(previous);
    } else {
      _currentState = _defaultState;
      _hasState = true;
    }
  }

  std::vector<IUiElement*> GetUiElements() override {
    TView* v = LiveView();
    return v ? v->GetUiElements() : std::vector<IUiElement*>{};
  }

  engine::Object* ViewObject() override {
    TView* v = LiveView();
    return v ? &v->object() : nullptr;
  }

  TView* GetView() const { return View; }
  size_t HistorySize() const { return _states.size(); }

  // The view arrives by field injection; a controller with its own injectFields calls this one too.
  void injectFields(di::FieldInjector& in) {
    in(View);
    LiveView();  // tracks the view's lifetime from now on
  }

 protected:
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void OnHasFocus(bool inFocus) { (void)inFocus; }

  TView* View = nullptr;

 private:
  void RequireState() const {
    if (!_hasState) throw std::logic_error("[UiController] State processed before any state was set");
  }
  // The view, or none once its object is gone (a scene torn down before its container).
  TView* LiveView() {
    if (View != _trackedView) {
      _trackedView = View;
      _viewLife = View ? View->lifetime() : std::weak_ptr<engine::LifeToken>();
    }
    return View && !_viewLife.expired() ? View : nullptr;
  }
  void Show() {
    if (TView* v = LiveView()) v->Show();
    OnShow();
  }
  void Hide() {
    if (TView* v = LiveView()) v->Hide();
    OnHide();
  }
  void SetOrder(int index) {
    if (TView* v = LiveView()) v->SetOrder(index);
  }

  std::vector<UiControllerState> _states;
  UiControllerState _defaultState{false, false, 0};
  UiControllerState _currentState{false, false, 0};
  bool _hasState = false;
  TView* _trackedView = nullptr;
  std::weak_ptr<engine::LifeToken> _viewLife;
  bool _isActive = false;
  bool _inFocus = false;
};

}  // namespace simple_ui::abstracts

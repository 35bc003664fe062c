#pragma once
// States handed from the windows controller to windows, and from windows to their controllers.
#include <cstdint>

namespace simple_ui::abstracts {

class UiWindowState {
 public:
  bool IsActive() const { return _isActive; }
  bool InFocus() const { return _inFocus; }

  // The only three states a window is ever given.
  static const UiWindowState IsActiveAndFocus;
  static const UiWindowState IsActiveNotFocus;
  static const UiWindowState NotActiveNotFocus;

 private:
  constexpr UiWindowState(bool isActive, bool inFocus) : _isActive(isActive), _inFocus(inFocus) {}
  bool _isActive;
  bool _inFocus;
};

inline const UiWindowState UiWindowState::IsActiveAndFocus{true, true};
inline const UiWindowState UiWindowState::IsActiveNotFocus{true, false};
inline const UiWindowState UiWindowState::NotActiveNotFocus{false, false};

struct UiControllerState {
  UiControllerState(bool isActive, bool inFocus, int32_t order) : IsActive(isActive), InFocus(inFocus), Order(order) {}
  bool IsActive;
  bool InFocus;
  int32_t Order;  // the controller's index in its window; 0 is drawn topmost
};

}  // namespace simple_ui::abstracts

/*
 * Keeps the application's signal types in one tuple and offers an installer that declares each of
 * them in a container. The tuple serves purely as a list of types, so no signal object is created
 * from it. A signal added to the tuple is declared without any change to install, while one left
 * out is not declared by this installer.
 */
#pragma once
// Declares the fourteen game signals once for the whole application (project context).
//   {"type": "SignalInstaller"}
#include <tuple>

#include "di/installer.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "game/combat/signals/general_signals.hpp"

namespace signals {

class SignalInstaller : public di::Installer {
 public:
  static constexpr const char* TypeName = "SignalInstaller";

  // In declaration order.
  using Declared = std::tuple<SignalGameInit, SignalMakeHudButtonsVisible, SignalBlackScreen,
                              runtime::signals::SignalQuestionChoice, runtime::signals::SignalJoystickUpdate,
                              runtime::signals::SignalHpBarUpdate, runtime::signals::SignalScoreUpdate,
                              runtime::signals::SignalLifeCountUpdate, runtime::signals::SignalLevelEnd,
                              runtime::signals::SignalUpdateCurrency, runtime::signals::SignalBeforeAttack,
                              runtime::signals::SignalAfterAttack, runtime::signals::SignalLevelState,
                              runtime::signals::SignalCriticalDmg>;

  void install(di::Container& c) override;
};

}  // namespace signals

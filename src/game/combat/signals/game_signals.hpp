#pragma once
// The game's signals: value records copied to every listener, fields in constructor order.
#include <cstdint>
#include <functional>
#include <string>

#include "ecs/game/components/enums.hpp"
#include "engine/core/math.hpp"

namespace runtime::signals {

struct SignalQuestionChoice {
  std::string Title;
  std::function<void(bool)> Action;
};

struct SignalJoystickUpdate {
  bool IsPressed = false;
  engine::Vec2 ButtonPosition{0.f, 0.f};
  engine::Vec2 OriginPosition{0.f, 0.f};
};

// The knight's health; Position is always (0, 0).
struct SignalHpBarUpdate {
  int32_t Hp = 0;
  engine::Vec2 Position{0.f, 0.f};
};

struct SignalScoreUpdate {
  int32_t Value = 0;
};

struct SignalLifeCountUpdate {
  int32_t Count = 0;
};

struct SignalLevelEnd {
  bool Value = false;
};

struct SignalUpdateCurrency {
  int32_t Value = 0;
};

struct SignalBeforeAttack {
  bool Active = false;
};

struct SignalAfterAttack {
  bool Active = false;
};

struct SignalLevelState {
  ecs::game::components::ELevelState State{};
};

struct SignalCriticalDmg {};

}  // namespace runtime::signals

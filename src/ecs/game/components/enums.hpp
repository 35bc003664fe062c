#pragma once
// The three state enumerations held by components; values are fixed (they are saved and shown).
#include <cstdint>

namespace ecs::game::components {

enum class EGameStage : int32_t { Start = 0, Play = 1, Pause = 2, Complete = 3, Lose = 4 };

enum class ELevelState : int32_t {
  Start = 0,
  Move = 1,
  Stop = 2,
  WaitingForAttack = 3,
  PreBlock = 4,
  Block = 5,
  ParryWindow = 6,
  BeforeContrAttack = 7,
  ContrAttack = 8,
  AfterContrAttack = 9,
  TakeDamage = 10,
  Death = 11,
  End = 12,
};

enum class ENpcState : int32_t {
  Idle = 0,
  Move = 1,
  PrepareToAttack = 2,
  Swing = 3,
  Attack = 4,
  AttackConsequence = 5,
  AfterAttack = 6,
  Stagger = 7,
  TakeDamage = 8,
  Death = 9,
};

}  // namespace ecs::game::components

#pragma once
// The general signals: scene loading, HUD buttons and the black screen.
#include <functional>

#include "engine/core/math.hpp"

namespace signals {

struct SignalGameInit {};

struct SignalMakeHudButtonsVisible {
  bool Visible = false;
};

struct SignalBlackScreen {
  bool IsShow = false;
  std::function<void()> Complete;
  float Duration = 0.f;  // seconds
  engine::Color ChangeColor = engine::Color::black();
};

}  // namespace signals

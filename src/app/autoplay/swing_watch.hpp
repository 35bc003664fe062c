#pragma once
// Watches the enemies' swings as a player does: the wind-up (the clip's "SwingStartHold") says a blow
// is coming, the clip's own event times and the pace the animation plays at say when it lands
// ("OnPlayerHit"), and the landing itself is seen too. Reads animators only; knows no entity.
#include <cstdint>
#include <optional>

#include "engine/core/object.hpp"

namespace engine::anim {
class Animator;
class AnimationClip;
struct FiredClipEvent;
}  // namespace engine::anim

namespace app::autoplay {

class SwingWatch {
 public:
  static constexpr const char* WIND_UP = "SwingStartHold";
  static constexpr const char* HOLD_END = "SwingEndHold";
  static constexpr const char* BLOW = "OnPlayerHit";
  // The slowed hold shows in the pace one frame after the wind-up, so the bot judges from the frame after.
  static constexpr int64_t PACE_SEEN_AFTER_FRAMES = 2;
  // A landed blow stays in sight this long (a late press is timed from it).
  static constexpr double BLOW_MEMORY = 1.0;

  SwingWatch();
  ~SwingWatch();
  SwingWatch(const SwingWatch&) = delete;
  SwingWatch& operator=(const SwingWatch&) = delete;

  // The bot's frame counter, so events can be placed in frames.
  void SetFrame(int64_t frame) { _frame = frame; }

  // A swing seen and not yet forgotten; each wind-up gets a new serial.
  bool Watching() const { return _swing.has_value(); }
  uint64_t Serial() const { return _serial; }
  // Seconds until the blow lands (negative once it has), when the pace can be judged this frame.
  std::optional<double> SecondsToBlow(double now);
  bool BlowLanded() const { return _swing && _swing->landedAt.has_value(); }
  void Forget() { _swing.reset(); }

 private:
  struct Swing {
    engine::WeakRef<engine::anim::Animator> animator;
    const engine::anim::AnimationClip* clip = nullptr;
    float holdEnd = -1.f;   // clip time the slowed hold ends; negative: the clip has none
    float blow = 0.f;       // clip time of the blow
    float pace = 1.f;       // the clip's pace before the hold
    int64_t windUpFrame = 0;
    std::optional<double> landedAt;
  };
  void OnEvent(const engine::anim::FiredClipEvent& e);

  std::optional<Swing> _swing;
  uint64_t _serial = 0;
  int64_t _frame = 0;
  int _subscription = 0;
};

}  // namespace app::autoplay

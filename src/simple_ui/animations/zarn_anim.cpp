/*
 * Starts and stops tween sequences for two components: one plays its sequence on each enable and
 * kills it on disable, the other plays a chosen list entry after killing the one still active.
 * Both keep a handle to the sequence last started, reset to an empty one when nothing was started.
 */
#include "simple_ui/animations/zarn_anim.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace simple_ui::animations {

void ZarnAnim::onEnable() {
  auto played = animation.PlaySequence();
  _currentTween = played ? *played : tween::Sequence();
}

void ZarnAnim::onDisable() {
  // Killed at a defined state (a finished sequence is a dead handle; killing it does nothing).
  if (_currentTween.isActive() && _currentTween == animation.sequenceInPlay()) animation.Kill(isCompleteIfKillTween);
  else if (_currentTween.isActive()) _currentTween.kill(isCompleteIfKillTween);
  _currentTween = tween::Sequence();
}

void ZarnAnimBase::PlayTween(int index) {
  if (index < 0 || index >= static_cast<int>(animations.size()))
    throw std::out_of_range("[ZarnAnimBase] Animation index " + std::to_string(index) + " is out of range (count " +
                            std::to_string(animations.size()) + ")");
  if (currentTween.isActive()) {
    // The handle does not say which entry started it, so the owner is found by its sequence in
    // play. Only when no entry claims the handle is it killed directly.
    auto playing = std::find_if(animations.begin(), animations.end(),
                                [&](const TweenAnimation& a) { return a.sequenceInPlay() == currentTween; });
    if (playing != animations.end()) playing->Kill(isCompleteIfKillTween);
    else currentTween.kill(isCompleteIfKillTween);
  }
  auto played = animations[static_cast<size_t>(index)].PlaySequence();
  currentTween = played ? *played : tween::Sequence();
}

}  // namespace simple_ui::animations

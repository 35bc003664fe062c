#pragma once
// Components that play tween animations: one whenever the object is enabled, or one of several on request.
#include <vector>

#include "engine/core/object.hpp"
#include "simple_ui/animations/tween_animation.hpp"

namespace simple_ui::animations {

class ZarnAnim : public engine::Component {
 public:
  ZarnAnim() = default;
  // A copy plays its own sequences.
  ZarnAnim(const ZarnAnim& o) : Component(o), isCompleteIfKillTween(o.isCompleteIfKillTween), animation(o.animation) {}
  bool isCompleteIfKillTween = false;
  TweenAnimation animation;

  void awake() override { animation.Bind(); }
  void onEnable() override;
  void onDisable() override;
  void onCloned(const engine::CloneMap& map) override { animation.Remap(map); }
  tween::Sequence currentTween() const { return _currentTween; }

 private:
  tween::Sequence _currentTween;
};

class ZarnAnimBase : public engine::Component {
 public:
  ZarnAnimBase() = default;
  ZarnAnimBase(const ZarnAnimBase& o)
      : Component(o), isCompleteIfKillTween(o.isCompleteIfKillTween), animations(o.animations) {}
  bool isCompleteIfKillTween = false;
  std::vector<TweenAnimation> animations;

  // Raises an out-of-range error for an index outside the list, before anything is killed.
  void PlayTween(int index);

  void awake() override {
    for (auto& a : animations) a.Bind();
  }
  void onCloned(const engine::CloneMap& map) override {
    for (auto& a : animations) a.Remap(map);
  }
  tween::Sequence currentTween;
};

}  // namespace simple_ui::animations

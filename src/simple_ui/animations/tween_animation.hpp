#pragma once
// UI animations as data: presets of property tweens laid out on a timeline and played as one sequence.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "tween/core.hpp"
#include "tween/ease.hpp"
#include "tween/tween.hpp"

namespace engine {
class FieldReader;
}

namespace simple_ui::animations {

enum class TweenerType : int32_t {
  LocalMoveX = 0, LocalMoveY = 1, ScaleUniformly = 2, ScaleX = 3, ScaleY = 4, AnchorPosX = 5, AnchorPosY = 6,
  PivotX = 7, PivotY = 8, FadeCanvas = 9, FadeImage = 10, FadeText = 11, DoText = 12, LocalMove = 13, Scale = 14,
  AnchorPos = 15, Pivot = 16, SizeDelta = 17, SizeDeltaX = 18, SizeDeltaY = 19, LocalRotate = 20, PunchScale = 21,
  Color = 22,
};

enum class Anchor : int32_t { Append = 0, Join = 1, Insert = 2, Follow = 3, AppendInterval = 4 };

// An unknown tween type.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace ZarnEaseExtensions {
inline bool IsBack(tween::Ease e) { return tween::isBack(e); }
inline bool IsElastic(tween::Ease e) { return tween::isElastic(e); }
inline bool IsFlash(tween::Ease e) { return tween::isFlash(e); }
}  // namespace ZarnEaseExtensions

struct TweenerPreset {
  std::string name;  // a label, read by nothing
  bool disabled = false;
  TweenerType tweenerType = TweenerType::LocalMoveX;
  engine::WeakRef<engine::Object> target;
  Anchor anchor = Anchor::Append;
  float insertAt = 0.f;
  float interval = 0.f;
  float endValue = 0.f;
  engine::Vec3 endValueVector{0.f};
  engine::Vec4 endValueColor{0.f, 0.f, 0.f, 1.f};
  bool relative = false;
  int32_t vibrato = 10;
  float elasticity = 1.f;
  int32_t rotateMode = 0;  // the library's rotate modes
  float duration = 0.f;
  tween::Ease ease = tween::Ease::Unset;  // unset: the library's default (out-quad)
  float overshoot = 1.70158f;
  float amplitude = 1.f;
  float period = 0.f;
  bool from = false;
  bool fromRelative = false;

  engine::Object* targetRead = nullptr;  // as read from a file; bound weakly on wake

  // The preset's tween, or none (with a warning) when the target is gone or lacks the component its
  // type needs. An unknown type raises NotImplementedError.
  std::optional<tween::Tween> CreateTweener() const;
};

// Where each placed preset landed on the last played timeline.
struct SequenceHookHelper {
  float recentTweenPos = 0.f;
  float recentTweenEnd = 0.f;
  float sequenceEnd = 0.f;
  void Record(float position, float fullDuration) {
    recentTweenPos = position;
    recentTweenEnd = position + fullDuration;
    sequenceEnd = std::max(sequenceEnd, recentTweenEnd);
  }
};

struct PlacedTween {
  size_t preset;  // index in tweenerPresets
  float start;
  float end;
};

class TweenAnimation {
 public:
  TweenAnimation() = default;
  // Copies carry the data; a copy is idle.
  TweenAnimation(const TweenAnimation& o);
  TweenAnimation& operator=(const TweenAnimation& o);
  ~TweenAnimation();

  float timeScale = 1.f;
  int32_t loops = 1;
  tween::LoopType loopType = tween::LoopType::Restart;
  std::vector<TweenerPreset> tweenerPresets;
  // A hide animation ("hide": true) that is killed leaves its targets at its start; any other at its end.
  bool hide = false;
  // Plays in unscaled time ("unscaled": true): screens that animate while the game is paused.
  bool unscaled = false;

  bool isPlaying() const;
  // The playing sequence (a dead handle when idle).
  tween::Sequence sequenceInPlay() const;

  // Builds and starts the sequence; none (with a warning) while one is playing.
  std::optional<tween::Sequence> PlaySequence();
  // With resetToInitState the targets go back to the start and the sequence is killed without
  // completing; otherwise it is completed and killed.
  void StopSequence(bool resetToInitState);
  // Ends a playing sequence at a defined state, never half-way: the end for a show, the start for a
  // hide. `complete` runs the completion callbacks of a show on the way.
  void Kill(bool complete);

  const std::vector<PlacedTween>& LastTimeline() const { return _timeline; }
  const SequenceHookHelper& LastHook() const { return _hook; }

  // {"timeScale", "loops", "loopType", "hide", "unscaled", "tweenerPresets": [{..., "target": {"ref": id}}]}
  static void Read(TweenAnimation& a, const engine::FieldReader& r);
  // Turns read target pointers into weak references; points targets at copies.
  void Bind();
  void Remap(const engine::CloneMap& map);

 private:
  struct State {
    tween::Sequence sequence;
    bool playing = false;
  };
  // Every play starts from the targets' properties as they were before the first play, so a play cut
  // short or a property moved by hand does not shift the next one. One restore per preset.
  void RestoreDeclaredStart();
  std::vector<std::function<void()>> _declaredStart;
  bool _captured = false;
  std::shared_ptr<State> _state = std::make_shared<State>();
  std::vector<PlacedTween> _timeline;
  SequenceHookHelper _hook;
};

}  // namespace simple_ui::animations

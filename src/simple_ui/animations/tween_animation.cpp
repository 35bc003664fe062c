/*
 * Turns a list of tween presets into one playing sequence. PlaySequence puts the targets back to
 * their recorded start, asks each enabled preset for its tween and inserts it at a time worked out
 * from its anchor. The sequence and its playing flag sit in a shared State, which lets the kill
 * callback clear the flag without owning the animation. StopSequence and Kill end a run at one end
 * of its timeline. Data from a file needs Read and then Bind before the first play, because Read
 * leaves only raw target pointers.
 */
#include "simple_ui/animations/tween_animation.hpp"

#include <cmath>

#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "tween/transform_tweens.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace simple_ui::animations {

using namespace engine;
using namespace engine::ui;

namespace {

// The text in `what` completes the sentence "its target ...", so it has to start with a verb.
void warnMissing(const TweenerPreset& p, const char* what) {
  log::warning("[TweenAnimation] Preset '" + p.name + "' (type " + std::to_string(static_cast<int>(p.tweenerType)) +
               ") is skipped: its target " + what);
}

// Returns null after warning, so the caller can drop the preset with a plain null test.
template <class C>
C* need(const TweenerPreset& p, Object& o, const char* what) {
  C* c = o.getComponent<C>();
  if (!c) warnMissing(p, what);
  return c;
}

RectTransform* needRect(const TweenerPreset& p, Object& o) {
  RectTransform* r = rectOf(o);
  if (!r) warnMissing(p, "has no rect transform");
  return r;
}

// Overshoot, amplitude and period reach the tween only for the back, elastic and flash families;
// with any other ease the preset's values are ignored.
void applyEase(tween::Tween& t, const TweenerPreset& p) {
  using namespace ZarnEaseExtensions;
  if (p.ease == tween::Ease::Unset) return;  // the library's default
  if (IsBack(p.ease))
    t.setEase(p.ease, p.overshoot);
  else if (IsElastic(p.ease))
    t.setEase(p.ease, p.amplitude, p.period);
  else if (IsFlash(p.ease))
    t.setEase(p.ease, p.overshoot, p.period);
  else
    t.setEase(p.ease);
}

// A closure that puts the property the preset animates back to its value now (nothing when the target
// or its component is missing; CreateTweener reports that).
std::function<void()> captureProperty(const TweenerPreset& p) {
  Object* o = p.target.get();
  if (!o) return {};
  // The closures hold weak references, so a target destroyed between two plays is skipped when the
  // start is restored.
  WeakRef<Object> ref = o;
  const Transform& tr = o->transform();
  switch (p.tweenerType) {
    case TweenerType::LocalMoveX:
    case TweenerType::LocalMoveY:
    case TweenerType::LocalMove:
      // The whole vector is saved even when the preset moves one axis, so a restore resets the
      // other axes too.
      return [ref, v = tr.localPosition()] {
        if (Object* x = ref.get()) x->transform().setLocalPosition(v);
      };
    case TweenerType::ScaleUniformly:
    case TweenerType::ScaleX:
    case TweenerType::ScaleY:
    case TweenerType::Scale:
    case TweenerType::PunchScale:
      return [ref, v = tr.localScale()] {
        if (Object* x = ref.get()) x->transform().setLocalScale(v);
      };
    case TweenerType::LocalRotate:
      return [ref, q = tr.localRotation()] {
        if (Object* x = ref.get()) x->transform().setLocalRotation(q);
      };
    case TweenerType::AnchorPosX:
    case TweenerType::AnchorPosY:
    case TweenerType::AnchorPos:
    case TweenerType::PivotX:
    case TweenerType::PivotY:
    case TweenerType::Pivot:
    case TweenerType::SizeDelta:
    case TweenerType::SizeDeltaX:
    case TweenerType::SizeDeltaY: {
      RectTransform* r = rectOf(*o);
      if (!r) return {};
      // One closure serves all the rect types: it saves position, pivot and size together,
      // whichever of them the preset animates.
      return [ref, pos = r->anchoredPosition(), pivot = r->pivot(), size = r->sizeDelta()] {
        Object* x = ref.get();
        RectTransform* rt = x ? rectOf(*x) : nullptr;
        if (!rt) return;
        rt->setPivot(pivot);
        rt->setSizeDelta(size);
        // Position is written last, so it ends at the saved value whatever the two setters before
        // it do.
        rt->setAnchoredPosition(pos);
      };
    }
    case TweenerType::FadeCanvas: {
      auto* g = o->getComponent<CanvasGroup>();
      if (!g) return {};
      return [w = WeakRef<CanvasGroup>(g), a = g->alpha] {
        if (CanvasGroup* x = w.get()) x->alpha = a;
      };
    }
    case TweenerType::FadeImage:
    case TweenerType::FadeText:
    case TweenerType::Color: {
      // The fades ask for their exact component while Color takes any Graphic, the same choice
      // CreateTweener makes; the two must agree, or the wrong component would be restored.
      Graphic* g = p.tweenerType == TweenerType::FadeImage  ? static_cast<Graphic*>(o->getComponent<Image>())
                   : p.tweenerType == TweenerType::FadeText ? static_cast<Graphic*>(o->getComponent<Text>())
                                                            : o->getComponent<Graphic>();
      if (!g) return {};
      return [w = WeakRef<Graphic>(g), c = g->color] {
        if (Graphic* x = w.get()) x->color = c;
      };
    }
    case TweenerType::DoText: {
      auto* t = o->getComponent<Text>();
      if (!t) return {};
      return [w = WeakRef<Text>(t), n = t->maxVisibleCharacters()] {
        if (Text* x = w.get()) x->setMaxVisibleCharacters(n);
      };
    }
  }
  // Reached by a number outside the enum, which CreateTweener answers with an exception.
  return {};
}

}  // namespace

std::optional<tween::Tween> TweenerPreset::CreateTweener() const {
  const int type = static_cast<int>(tweenerType);
  // The type is checked before the target, so an unknown one throws even when the target is gone.
  // The upper bound relies on Color staying the last enumerator: 22 passes, 23 throws.
  if (type < 0 || type > static_cast<int>(TweenerType::Color))
    throw NotImplementedError("TweenerType '" + std::to_string(type) + "' is not implemented yet.");
  Object* o = target.get();
  if (!o) {
    warnMissing(*this, "is missing or destroyed");
    return std::nullopt;
  }
  Transform& tr = o->transform();
  const float d = duration;
  const Vec3& v = endValueVector;
  std::optional<tween::Tween> t;
  switch (tweenerType) {
    case TweenerType::LocalMoveX: t = tween::localMoveX(tr, endValue, d); break;
    case TweenerType::LocalMoveY: t = tween::localMoveY(tr, endValue, d); break;
    case TweenerType::ScaleUniformly: t = tween::localScale(tr, endValue, d); break;
    case TweenerType::ScaleX: t = tween::localScaleX(tr, endValue, d); break;
    case TweenerType::ScaleY: t = tween::localScaleY(tr, endValue, d); break;
    case TweenerType::LocalMove: t = tween::localMove(tr, v, d); break;
    case TweenerType::Scale: t = tween::localScale(tr, v, d); break;
    case TweenerType::LocalRotate:
      t = tween::localRotate(tr, v, d, static_cast<tween::RotateMode>(rotateMode));
      break;
    case TweenerType::PunchScale: t = tween::punchScale(tr, v, d, vibrato, elasticity); break;
    case TweenerType::AnchorPosX:
    case TweenerType::AnchorPosY:
    case TweenerType::PivotX:
    case TweenerType::PivotY:
    case TweenerType::AnchorPos:
    case TweenerType::Pivot:
    case TweenerType::SizeDelta:
    case TweenerType::SizeDeltaX:
    case TweenerType::SizeDeltaY: {
      RectTransform* r = needRect(*this, *o);
      if (!r) return std::nullopt;
      // The rect types share the lookup above and differ only here; the default stands for
      // SizeDeltaY, the one type left over.
      switch (tweenerType) {
        case TweenerType::AnchorPosX: t = tween::anchorPosX(*r, endValue, d); break;
        case TweenerType::AnchorPosY: t = tween::anchorPosY(*r, endValue, d); break;
        case TweenerType::PivotX: t = tween::pivotX(*r, endValue, d); break;
        case TweenerType::PivotY: t = tween::pivotY(*r, endValue, d); break;
        case TweenerType::AnchorPos: t = tween::anchorPos(*r, Vec2(v), d); break;
        case TweenerType::Pivot: t = tween::pivot(*r, Vec2(v), d); break;
        case TweenerType::SizeDelta: t = tween::sizeDelta(*r, Vec2(v), d); break;
        case TweenerType::SizeDeltaX: t = tween::sizeDeltaX(*r, endValue, d); break;
        default: t = tween::sizeDeltaY(*r, endValue, d); break;
      }
      break;
    }
    case TweenerType::FadeCanvas: {
      auto* g = need<CanvasGroup>(*this, *o, "has no canvas group");
      if (!g) return std::nullopt;
      t = tween::fade(*g, endValue, d);
      break;
    }
    case TweenerType::FadeImage: {
      auto* img = need<Image>(*this, *o, "has no image");
      if (!img) return std::nullopt;
      t = tween::fade(static_cast<Graphic&>(*img), endValue, d);
      break;
    }
    case TweenerType::FadeText: {
      auto* text = need<Text>(*this, *o, "has no text");
      if (!text) return std::nullopt;
      t = tween::fade(static_cast<Graphic&>(*text), endValue, d);
      break;
    }
    case TweenerType::DoText: {
      // The content stays whole; the visible count is what the reveal drives, so a reveal killed
      // half-way leaves the full text for the next play.
      auto* text = need<Text>(*this, *o, "has no text");
      if (!text) return std::nullopt;
      t = tween::typeWriter(*text, d);
      break;
    }
    case TweenerType::Color: {
      auto* g = need<Graphic>(*this, *o, "has no graphic");
      if (!g) return std::nullopt;
      t = tween::color(*g, engine::Color{endValueColor.x, endValueColor.y, endValueColor.z, endValueColor.w}, d);
      break;
    }
  }
  // Each case above has either set the tween or returned, so the dereference holds; a new
  // enumerator needs its own case to keep this true.
  applyEase(*t, *this);
  if (relative) t->setRelative(true);
  if (from) t->from(fromRelative);
  return t;
}

// The play state, the recorded start and the last timeline are left out, so the copy records its
// own start when it is first played.
TweenAnimation::TweenAnimation(const TweenAnimation& o)
    : timeScale(o.timeScale), loops(o.loops), loopType(o.loopType), tweenerPresets(o.tweenerPresets), hide(o.hide),
      unscaled(o.unscaled) {}

TweenAnimation& TweenAnimation::operator=(const TweenAnimation& o) {
  if (this == &o) return *this;
  timeScale = o.timeScale;
  loops = o.loops;
  loopType = o.loopType;
  tweenerPresets = o.tweenerPresets;
  hide = o.hide;
  unscaled = o.unscaled;
  // The recorded start belongs to the replaced presets, so the next play has to record again. The
  // play state is kept: a sequence already running here still counts as playing.
  _declaredStart.clear();
  _captured = false;
  return *this;
}

void TweenAnimation::RestoreDeclaredStart() {
  if (!_captured) {
    // The first play records where the targets are; later plays go back there first.
    _declaredStart.clear();
    // Intervals have no property to save, and presets without a usable target give an empty
    // closure that is not stored, so this list can be shorter than the presets and its indices do
    // not match theirs.
    for (const TweenerPreset& p : tweenerPresets)
      if (!p.disabled && p.anchor != Anchor::AppendInterval)
        if (auto restore = captureProperty(p)) _declaredStart.push_back(std::move(restore));
    _captured = true;
    return;
  }
  // Last preset first, so the first preset's value wins where two animate one property.
  for (auto it = _declaredStart.rbegin(); it != _declaredStart.rend(); ++it) (*it)();
}

TweenAnimation::~TweenAnimation() {
  // The sequence may outlive its owner; it just stops reporting back here.
  _state->playing = false;
}

// Both must hold: the flag is cleared by the code here, while isActive asks the sequence itself.
bool TweenAnimation::isPlaying() const { return _state->playing && _state->sequence.isActive(); }

tween::Sequence TweenAnimation::sequenceInPlay() const { return isPlaying() ? _state->sequence : tween::Sequence(); }

std::optional<tween::Sequence> TweenAnimation::PlaySequence() {
  if (isPlaying()) {
    log::warning("Attempt to play animation while it is playing.");
    return std::nullopt;
  }
  // Has to run before any tween is built, so that the tweens start from the restored values and
  // not from where the last play stopped.
  RestoreDeclaredStart();
  tween::Sequence seq = tween::sequence();
  _hook = SequenceHookHelper{};
  _timeline.clear();
  for (size_t i = 0; i < tweenerPresets.size(); ++i) {
    const TweenerPreset& p = tweenerPresets[i];
    if (p.disabled) continue;
    if (p.anchor == Anchor::AppendInterval) {
      seq.appendInterval(p.interval);
      // The hook keeps its own copy of the end time, with a negative interval counted as zero. The
      // recent tween is unchanged, so a Join or Follow after an interval still refers to the tween
      // before it, and only Append waits.
      _hook.sequenceEnd += std::max(0.f, p.interval);
      continue;
    }
    std::optional<tween::Tween> t = p.CreateTweener();
    // A skipped preset leaves the hook as it was, so a following Append closes the gap.
    if (!t) continue;
    // Take an Append of span 0.3, a Join of 0.5 and an Append of 0.2. The first runs from 0 to
    // 0.3, the second shares its start and runs from 0 to 0.5, and the third begins at the
    // sequence end, 0.5, and ends at 0.7. A Follow in place of the third would also begin at 0.5,
    // where the latest tween ends.
    float at = 0.f;
    switch (p.anchor) {
      case Anchor::Append: at = _hook.sequenceEnd; break;
      case Anchor::Join: at = _hook.recentTweenPos; break;
      case Anchor::Insert: at = p.insertAt; break;
      case Anchor::Follow: at = _hook.recentTweenEnd; break;
      case Anchor::AppendInterval: break;
    }
    float span = t->core() ? t->core()->span() : 0.f;
    seq.insert(at, *t);
    _hook.Record(at, span);
    // Entries keep the preset's own index: if preset 1 of three is skipped, the timeline holds 0
    // and 2.
    _timeline.push_back({i, at, at + span});
  }
  if (loops != 1) seq.setLoops(loops, loopType);
  seq.setTimeScale(timeScale);
  if (unscaled) seq.setUpdate(true);
  _state->sequence = seq;
  _state->playing = true;
  // Weak, so that the callback does not keep the state alive after the animation is destroyed.
  std::weak_ptr<State> weak = _state;
  tween::Sequence mine = seq;
  seq.onKill([weak, mine] {
    // The handle is compared because an earlier sequence may be killed late; without the test it
    // would clear the flag of a newer play.
    if (auto s = weak.lock(); s && s->sequence == mine) s->playing = false;
  });
  return seq;
}

void TweenAnimation::StopSequence(bool resetToInitState) {
  if (!isPlaying()) {
    log::warning("Attempt to stop animation while none is playing.");
    return;
  }
  tween::Sequence seq = _state->sequence;
  if (resetToInitState) {
    // Completing would undo the reset, so the sequence is killed where it stands: at the start.
    seq.goTo(0.f, false);
    seq.kill(false);
  } else {
    seq.kill(true);
  }
  _state->playing = false;
}

void TweenAnimation::Kill(bool complete) {
  // Being idle is no error here, so unlike StopSequence this returns without a warning.
  if (!isPlaying()) return;
  tween::Sequence seq = _state->sequence;
  if (hide) {
    // For a hide animation `complete` has no effect; its targets go back to the start in either
    // case.
    seq.goTo(0.f, false);
    seq.kill(false);
  } else if (complete || !std::isfinite(seq.duration(true))) {
    // Also taken for an endless sequence when `complete` is false: its duration is not finite, so
    // goTo has no end time to jump to.
    seq.kill(true);
  } else {
    // Jumping to the end and killing without completion gives the targets their final values while
    // leaving out the completion callbacks.
    seq.goTo(seq.duration(true), false);
    seq.kill(false);
  }
  _state->playing = false;
}

void TweenAnimation::Read(TweenAnimation& a, const FieldReader& r) {
  if (!r.valid()) return;
  // The old start was recorded for the presets about to be replaced. An invalid reader has
  // returned by now and leaves the animation untouched.
  a._declaredStart.clear();
  a._captured = false;
  r("hide", a.hide);
  r("unscaled", a.unscaled);
  r("timeScale", a.timeScale);
  r("loops", a.loops);
  r("loopType", a.loopType);
  auto presets = r.array("tweenerPresets");
  // Every preset is reset to its defaults first, so nothing from an earlier read stays behind.
  a.tweenerPresets.assign(presets.size(), TweenerPreset{});
  for (size_t i = 0; i < presets.size(); ++i) {
    const FieldReader& p = presets[i];
    TweenerPreset& t = a.tweenerPresets[i];
    p("name", t.name);
    p("disabled", t.disabled);
    p("tweenerType", t.tweenerType);
    // Only the raw pointer is filled here; `target` stays empty until Bind.
    p.readObject("target", t.targetRead);
    p("anchor", t.anchor);
    p("insertAt", t.insertAt);
    p("interval", t.interval);
    p("endValue", t.endValue);
    p("endValueVector", t.endValueVector);
    p("endValueColor", t.endValueColor);
    p("relative", t.relative);
    p("vibrato", t.vibrato);
    p("elasticity", t.elasticity);
    p("rotateMode", t.rotateMode);
    p("duration", t.duration);
    p("ease", t.ease);
    p("overshoot", t.overshoot);
    p("amplitude", t.amplitude);
    p("period", t.period);
    p("from", t.from);
    p("fromRelative", t.fromRelative);
  }
}

// A preset with no pointer read keeps the target it already has. Clearing the pointer makes a
// second call harmless and leaves no raw pointer to an object that may die.
void TweenAnimation::Bind() {
  for (auto& p : tweenerPresets) {
    if (p.targetRead) p.target = p.targetRead;
    p.targetRead = nullptr;
  }
}

// Maps `target` and not `targetRead`, so a pointer still waiting for Bind is not redirected.
void TweenAnimation::Remap(const CloneMap& map) {
  for (auto& p : tweenerPresets) p.target = map.map(p.target.get());
  // The recorded closures refer to the former targets, so the mapped ones need a start of their
  // own.
  _declaredStart.clear();
  _captured = false;
}

}  // namespace simple_ui::animations

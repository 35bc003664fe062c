#pragma once
// Easing curves on normalised time t in [0, 1] (0 -> 0, 1 -> 1). The numbering matches the
// stored data of animation presets: 0 unset (the default, out-quad), 1 linear, then the in /
// out / in-out triples, then the flash family.
#include <cstdint>
#include <limits>

namespace tween {

enum class Ease : int {
  Unset = 0,
  Linear = 1,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};

constexpr Ease kDefaultEase = Ease::OutQuad;
constexpr float kUnsetParam = std::numeric_limits<float>::quiet_NaN();

// Parameters: `a` is the overshoot of back eases (default 1.70158), the amplitude of elastic
// eases (default 1; below 1 counts as 1) and the number of flashes of flash eases (default 1,
// rounded); `p` is the period of elastic eases as a fraction of the duration (default 0.3, or
// 0.45 for in-out) and, for flash eases, a weight in [-1, 1]: 0 keeps every flash at full
// strength, > 0 makes the early flashes weaker, < 0 the later ones (the last one is always full).
using EaseFn = float (*)(float t, float a, float p);

EaseFn easeFunction(Ease ease);
float evaluate(Ease ease, float t, float a = kUnsetParam, float p = kUnsetParam);

constexpr bool isBack(Ease e) { return e >= Ease::InBack && e <= Ease::InOutBack; }
constexpr bool isElastic(Ease e) { return e >= Ease::InElastic && e <= Ease::InOutElastic; }
constexpr bool isFlash(Ease e) { return e >= Ease::Flash && e <= Ease::InOutFlash; }

}  // namespace tween

/*
 * Turns linear progress t from 0 to 1 into eased progress with stateless functions that share one
 * signature. easeFunction maps an Ease to its function, which a tween can keep and call each
 * frame, and evaluate does both steps at once. The parameters a and p shape the elastic, back and
 * flash curves; NaN means unset and selects the curve's own default. t is not clamped here in
 * general, so callers keep it in range, as Core::eased does.
 */
#include "tween/ease.hpp"

#include <algorithm>
#include <cmath>

namespace tween {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.f;
constexpr float kDefaultOvershoot = 1.70158f;

// NaN serves as the unset mark because 0 is a usable value, such as a back ease without overshoot.
float param(float v, float fallback) { return std::isnan(v) ? fallback : v; }

float linear(float t, float, float) { return t; }

float inSine(float t, float, float) { return 1.f - std::cos(t * kHalfPi); }
float outSine(float t, float, float) { return std::sin(t * kHalfPi); }
float inOutSine(float t, float, float) { return -0.5f * (std::cos(kPi * t) - 1.f); }

template <int N>
float powIn(float t) {
  float r = t;
  for (int i = 1; i < N; ++i) r *= t;
  return r;
}
template <int N>
float inPow(float t, float, float) { return powIn<N>(t); }
template <int N>
float outPow(float t, float, float) { return 1.f - powIn<N>(1.f - t); }
template <int N>
float inOutPow(float t, float, float) {
  // Each half is a half-size copy. For N = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; both
  // branches meet at 0.5.
  if (t < 0.5f) return 0.5f * powIn<N>(2.f * t);
  return 1.f - 0.5f * powIn<N>(2.f - 2.f * t);
}

// The end is pinned because the formula gives about 0.001 at t = 0, not 0; outExpo has the same
// gap at t = 1.
float inExpo(float t, float, float) { return t <= 0.f ? 0.f : std::exp2(10.f * (t - 1.f)); }
float outExpo(float t, float, float) { return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t); }
float inOutExpo(float t, float, float) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  if (t < 0.5f) return 0.5f * std::exp2(20.f * t - 10.f);
  return 1.f - 0.5f * std::exp2(-20.f * t + 10.f);
}

// Here and below, the max keeps rounding from putting a negative number under the root, which
// would yield NaN.
float inCirc(float t, float, float) { return 1.f - std::sqrt(std::max(0.f, 1.f - t * t)); }
float outCirc(float t, float, float) { return std::sqrt(std::max(0.f, 1.f - (t - 1.f) * (t - 1.f))); }
float inOutCirc(float t, float, float) {
  if (t < 0.5f) return 0.5f * (1.f - std::sqrt(std::max(0.f, 1.f - 4.f * t * t)));
  // u falls from 1 to 0 over the second half: t = 0.75 gives u = 0.5 and a result of about 0.933.
  float u = -2.f * t + 2.f;
  return 0.5f * (std::sqrt(std::max(0.f, 1.f - u * u)) + 1.f);
}

// Elastic: a decaying sine; amplitude a >= 1 and period p (fraction of the duration).
struct ElasticShape {
  // s is the phase shift that makes the sine meet the curve's end value.
  float a, p, s;
};
ElasticShape elastic(float a, float p, float defaultPeriod) {
  p = param(p, defaultPeriod);
  // The curves divide by p, so zero and negative periods fall back to the default.
  if (p <= 0.f) p = defaultPeriod;
  a = param(a, 1.f);
  float s;
  // asin(1 / a) has no result for a between 0 and 1, so smaller amplitudes are raised to 1, where
  // the shift is a quarter period.
  if (a < 1.f) {
    a = 1.f;
    s = p / 4.f;
  } else {
    // Chosen so that a * sin(s * 2 * pi / p) = 1. outElastic's formula then starts at -1 + 1 = 0
    // for every amplitude.
    s = p / (2.f * kPi) * std::asin(1.f / a);
  }
  return {a, p, s};
}
float inElastic(float t, float a, float p) {
  // The decay still leaves a small remainder at the far end, so both ends are returned exactly.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  auto e = elastic(a, p, 0.3f);
  float u = t - 1.f;
  return -(e.a * std::exp2(10.f * u) * std::sin((u - e.s) * 2.f * kPi / e.p));
}
float outElastic(float t, float a, float p) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  auto e = elastic(a, p, 0.3f);
  return e.a * std::exp2(-10.f * t) * std::sin((t - e.s) * 2.f * kPi / e.p) + 1.f;
}
float inOutElastic(float t, float a, float p) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  auto e = elastic(a, p, 0.45f);
  // u runs from -1 to 1. At u = 0 the sine is -1 / a, so both branches give 0.5 and join without a
  // jump.
  float u = 2.f * t - 1.f;
  float w = std::sin((u - e.s) * 2.f * kPi / e.p);
  if (u < 0.f) return -0.5f * e.a * std::exp2(10.f * u) * w;
  return 0.5f * e.a * std::exp2(-10.f * u) * w + 1.f;
}

float inBack(float t, float a, float) {
  float s = param(a, kDefaultOvershoot);
  // Dips below 0 first: t = 0.5 with the default gives about -0.088. Users of the result must
  // accept values outside 0 to 1.
  return t * t * ((s + 1.f) * t - s);
}
float outBack(float t, float a, float) {
  float s = param(a, kDefaultOvershoot);
  float u = t - 1.f;
  return u * u * ((s + 1.f) * u + s) + 1.f;
}
float inOutBack(float t, float a, float) {
  float s = param(a, kDefaultOvershoot) * 1.525f;
  float u = 2.f * t;
  // At u = 1 this gives 0.5 whatever s is, and so does the second half at its start.
  if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
  u -= 2.f;
  return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
}

// Four arcs of one parabola. Each later branch moves t to its arc's lowest point and adds that
// point's height. As n = d * d, neighbouring arcs meet at 1: at t = 1 / d the first gives 1, and
// the second gives 0.25 + 0.75.
float outBounce(float t, float, float) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.f / d) return n * t * t;
  if (t < 2.f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float inBounce(float t, float a, float p) { return 1.f - outBounce(1.f - t, a, p); }
float inOutBounce(float t, float a, float p) {
  if (t < 0.5f) return 0.5f * inBounce(2.f * t, a, p);
  return 0.5f * outBounce(2.f * t - 1.f, a, p) + 0.5f;
}

// Flash: the value swings between 0 and 1 `a` times (odd counts end at 1, even ones back at 0);
// each swing is shaped by `shape`, and `p` weights the strength of the swings before the last.
template <float (*Shape)(float, float, float)>
float flash(float t, float a, float p) {
  if (t <= 0.f) return 0.f;
  // The count is rounded and at least 1, so 2.4 gives two swings.
  int n = std::max(1, static_cast<int>(std::lround(param(a, 1.f))));
  float w = std::clamp(param(p, 0.f), -1.f, 1.f);
  if (t >= 1.f) return (n % 2 == 1) ? 1.f : 0.f;
  float scaled = t * static_cast<float>(n);
  // k is the current swing: t = 0.6 with n = 3 gives 1.8, so k = 1 at 0.8 of its way, and the
  // linear shape returns 0.2 as odd swings fall. The min covers rounding up to n.
  int k = std::min(n - 1, static_cast<int>(scaled));
  // The zeros have no effect, since the shapes used below ignore both parameters.
  float u = Shape(scaled - static_cast<float>(k), 0.f, 0.f);
  float ramp = (k % 2 == 0) ? u : 1.f - u;
  float strength = 1.f;
  if (k < n - 1) {
    float fn = static_cast<float>(n);
    // With n = 4, w = 1 gives strengths 0.25, 0.5 and 0.75 before the full last swing; w = -1
    // gives 0.75, 0.5 and 0.25.
    strength = w > 0.f ? 1.f - w * static_cast<float>(n - 1 - k) / fn : 1.f + w * static_cast<float>(k + 1) / fn;
  }
  return ramp * strength;
}

}  // namespace

// Unset, and a value outside the enum, fall back to the OutQuad curve, so the result is never
// null.
EaseFn easeFunction(Ease ease) {
  switch (ease) {
    case Ease::Unset: return outPow<2>;
    case Ease::Linear: return linear;
    case Ease::InSine: return inSine;
    case Ease::OutSine: return outSine;
    case Ease::InOutSine: return inOutSine;
    case Ease::InQuad: return inPow<2>;
    case Ease::OutQuad: return outPow<2>;
    case Ease::InOutQuad: return inOutPow<2>;
    case Ease::InCubic: return inPow<3>;
    case Ease::OutCubic: return outPow<3>;
    case Ease::InOutCubic: return inOutPow<3>;
    case Ease::InQuart: return inPow<4>;
    case Ease::OutQuart: return outPow<4>;
    case Ease::InOutQuart: return inOutPow<4>;
    case Ease::InQuint: return inPow<5>;
    case Ease::OutQuint: return outPow<5>;
    case Ease::InOutQuint: return inOutPow<5>;
    case Ease::InExpo: return inExpo;
    case Ease::OutExpo: return outExpo;
    case Ease::InOutExpo: return inOutExpo;
    case Ease::InCirc: return inCirc;
    case Ease::OutCirc: return outCirc;
    case Ease::InOutCirc: return inOutCirc;
    case Ease::InElastic: return inElastic;
    case Ease::OutElastic: return outElastic;
    case Ease::InOutElastic: return inOutElastic;
    case Ease::InBack: return inBack;
    case Ease::OutBack: return outBack;
    case Ease::InOutBack: return inOutBack;
    case Ease::InBounce: return inBounce;
    case Ease::OutBounce: return outBounce;
    case Ease::InOutBounce: return inOutBounce;
    case Ease::Flash: return flash<linear>;
    case Ease::InFlash: return flash<inPow<2>>;
    case Ease::OutFlash: return flash<outPow<2>>;
    case Ease::InOutFlash: return flash<inOutPow<2>>;
  }
  return outPow<2>;
}

// Pass NaN for a or p to get the curve's default.
float evaluate(Ease ease, float t, float a, float p) { return easeFunction(ease)(t, a, p); }

}  // namespace tween

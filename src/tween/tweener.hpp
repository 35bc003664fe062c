#pragma once
// Value tweens: a getter, a setter and the arithmetic of the value type.
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/math.hpp"
#include "tween/core.hpp"
#include "tween/manager.hpp"
#include "tween/tween.hpp"

namespace tween {

template <class V>
struct ValueTraits;  // add, sub, lerp(start, change, end, e), step(start, change, loops)

template <class V>
struct LinearTraits {
  static V add(const V& a, const V& b) { return a + b; }
  static V sub(const V& a, const V& b) { return a - b; }
  static V lerp(const V& s, const V& change, const V&, float e) { return s + change * e; }
  static V step(const V& s, const V& change, int n) { return s + change * static_cast<float>(n); }
};
template <> struct ValueTraits<float> : LinearTraits<float> {};
template <> struct ValueTraits<engine::Vec2> : LinearTraits<engine::Vec2> {};
template <> struct ValueTraits<engine::Vec3> : LinearTraits<engine::Vec3> {};
template <> struct ValueTraits<engine::Vec4> : LinearTraits<engine::Vec4> {};

template <>
struct ValueTraits<engine::Color> {
  using C = engine::Color;
  static C add(const C& a, const C& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
  static C sub(const C& a, const C& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
  static C lerp(const C& s, const C& c, const C&, float e) {
    return {s.r + c.r * e, s.g + c.g * e, s.b + c.b * e, s.a + c.a * e};
  }
  static C step(const C& s, const C& c, int n) {
    float k = static_cast<float>(n);
    return {s.r + c.r * k, s.g + c.g * k, s.b + c.b * k, s.a + c.a * k};
  }
};

// Rotations: relative means "turned further by", interpolation takes the shorter arc.
template <>
struct ValueTraits<engine::Quat> {
  using Q = engine::Quat;
  static Q add(const Q& a, const Q& b) { return a * b; }
  // The turn that takes b to a (b * sub(a, b) == a), so that add(b, sub(a, b)) == a.
  static Q sub(const Q& a, const Q& b) { return glm::inverse(b) * a; }
  static Q lerp(const Q& s, const Q&, const Q& end, float e) { return engine::math::slerp(s, end, e); }
  // s * change^n by squaring: an endless incremental turn costs log(n) products, however long it ran.
  static Q step(const Q& s, const Q& change, int n) {
    Q power = change, acc(1.f, 0.f, 0.f, 0.f);
    for (; n > 0; n >>= 1) {
      if (n & 1) acc = acc * power;
      power = power * power;
    }
    return s * acc;
  }
};

namespace detail {

template <class V>
class Tweener final : public Core {
 public:
  using Traits = ValueTraits<V>;
  Tweener(std::function<V()> g, std::function<void(const V&)> s, const V& end, float dur)
      : Core(Kind::Value),
        setter(std::move(s)), getter(std::move(g)), endInput(end) {
    duration = dur > 0.f ? dur : 0.f;
  }

  // Hot fields first: the per-frame path reads only these.
  std::function<void(const V&)> setter;
  V startV{}, changeV{}, endV{};
  std::function<V()> getter;
  V endInput;
  bool fromMode = false;

  void readStart() override {
    if (!fromMode) {
      startV = getter();
      endV = relative ? Traits::add(startV, endInput) : endInput;
    }
    changeV = Traits::sub(endV, startV);
  }

  void applyAt(int loop, float pos) override { write(eased(loop, pos), loop); }

  void write(float e, int loop) {
    if (loopType == LoopType::Incremental && loop > 0) {
      V base = Traits::step(startV, changeV, loop);
      setter(Traits::lerp(base, changeV, Traits::add(base, changeV), e));
    } else {
      setter(Traits::lerp(startV, changeV, endV, e));
    }
  }

  bool makeFrom(bool relativeFrom) override {
    V current = getter();
    startV = relativeFrom ? Traits::add(current, endInput) : endInput;
    endV = current;
    fromMode = true;
    started = true;
    changeV = Traits::sub(endV, startV);
    setter(startV);
    return true;
  }
};

// Float tweens keep their start, change and setter in the core's first cache line.
class FloatTweener final : public Core {
 public:
  template <class S>
  FloatTweener(std::function<float()> g, S&& s, float end, float dur)
      : Core(Kind::Float), getter(std::move(g)), endInput(end) {
    duration = dur > 0.f ? dur : 0.f;
    bind(std::forward<S>(s));
  }
  ~FloatTweener() override {
    if (destroy_) destroy_(sink.storage);
  }

  std::function<float()> getter;
  float endInput;
  float endV = 0.f;
  bool fromMode = false;

  void set(float v) { sink.invoke(sink.storage, v); }

  void readStart() override {
    if (!fromMode) {
      startF = getter();
      endV = relative ? startF + endInput : endInput;
    }
    changeF = endV - startF;
  }
  void applyAt(int loop, float pos) override {
    float e = eased(loop, pos);
    if (loopType == LoopType::Incremental && loop > 0)
      set(startF + changeF * (static_cast<float>(loop) + e));
    else
      set(startF + changeF * e);
  }
  bool makeFrom(bool relativeFrom) override {
    float current = getter();
    startF = relativeFrom ? current + endInput : endInput;
    endV = current;
    fromMode = true;
    started = true;
    changeF = endV - startF;
    set(startF);
    return true;
  }

 private:
  template <class S>
  void bind(S&& s) {
    using F = std::decay_t<S>;
    if constexpr (sizeof(F) <= sizeof(sink.storage) && alignof(F) <= alignof(void*) &&
                  std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>) {
      new (sink.storage) F(std::forward<S>(s));
      sink.invoke = [](void* p, float v) { (*static_cast<F*>(p))(v); };
    } else {
      using Fn = std::function<void(const float&)>;
      auto* heap = new Fn(std::forward<S>(s));
      std::memcpy(sink.storage, &heap, sizeof heap);
      sink.invoke = [](void* p, float v) {
        Fn* f;
        std::memcpy(&f, p, sizeof f);
        (*f)(v);
      };
      destroy_ = [](void* p) {
        Fn* f;
        std::memcpy(&f, p, sizeof f);
        delete f;
      };
    }
  }
  void (*destroy_)(void*) = nullptr;
};

// A tween whose value logic is given as functions (rotation modes, punches, helpers).
class CustomTweener final : public Core {
 public:
  CustomTweener(std::function<void()> begin, std::function<void(float e, int loop)> apply, float dur)
      : Core(Kind::Value), begin_(std::move(begin)), apply_(std::move(apply)) {
    duration = dur > 0.f ? dur : 0.f;
  }
  void readStart() override {
    if (begin_) begin_();
  }
  void applyAt(int loop, float pos) override { apply_(eased(loop, pos), loop); }

 private:
  std::function<void()> begin_;
  std::function<void(float, int)> apply_;
};

}  // namespace detail

template <class V, class G, class S>
Tween to(G&& getter, S&& setter, const V& end, float duration) {
  detail::Core* t;
  if constexpr (std::is_same_v<V, float>) {
    t = new detail::FloatTweener(std::function<float()>(std::forward<G>(getter)), std::forward<S>(setter), end,
                                 duration);
  } else {
    t = new detail::Tweener<V>(std::function<V()>(std::forward<G>(getter)),
                               std::function<void(const V&)>(std::forward<S>(setter)), end, duration);
  }
  detail::Manager::instance().adopt(t);
  return Tween::wrap(t);
}

// A tween driven by functions: `begin` reads the start state, `apply(e, loop)` writes the value
// for eased progress e. The helpers of other targets build on it.
Tween custom(std::function<void()> begin, std::function<void(float e, int loop)> apply, float duration);

}  // namespace tween

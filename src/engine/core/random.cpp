#include "engine/core/random.hpp"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace engine {

namespace {
struct RandomState {
  std::optional<uint64_t> seed;
  std::mt19937 engine{12345u};
  std::mt19937 standard{std::random_device{}()};
  std::mt19937_64 secure{1u};  // used only in a seeded run
};
RandomState& state() {
  static RandomState s;
  return s;
}
}  // namespace

void Random::seed(std::optional<uint64_t> seed) {
  RandomState& s = state();
  s.seed = seed;
  if (seed) {
    std::seed_seq seq{static_cast<uint32_t>(*seed), static_cast<uint32_t>(*seed >> 32)};
    s.engine.seed(seq);
    s.standard.seed(static_cast<uint32_t>(*seed ^ 0x9e3779b9u));
    s.secure.seed(*seed ^ 0x5bd1e995ull);
  } else {
    auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    s.engine.seed(static_cast<uint32_t>(now ^ (now >> 32)));
    // The standard generator is seeded from the clock too, mixed apart from the engine's.
    uint64_t mixed = now * 0x9e3779b97f4a7c15ull;
    s.standard.seed(static_cast<uint32_t>(mixed >> 32));
  }
}

std::optional<uint64_t> Random::currentSeed() { return state().seed; }

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(state().engine);
}

float Random::value() {
  // Both ends possible: 24 bits over [0, 2^24] inclusive.
  uint32_t bits = state().engine() % ((1u << 24) + 1u);
  return static_cast<float>(bits) / static_cast<float>(1u << 24);
}

float Random::range(float min, float max) {
  float t = value();
  if (t >= 1.f) return max;
  // Rounding can carry min + (max - min) * t past max; keep it inside.
  float r = min + (max - min) * t;
  return std::clamp(r, std::min(min, max), std::max(min, max));
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p(range(-1.f, 1.f), range(-1.f, 1.f));
    if (p.x * p.x + p.y * p.y <= 1.f) return p;
  }
}

std::mt19937& Random::standard() { return state().standard; }

void Random::secureBytes(void* out, size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  if (state().seed) {
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(state().secure() & 0xff);
    return;
  }
  size_t got = 0;
  while (got < size) {
    ssize_t n = getrandom(bytes + got, size - got, 0);
    if (n <= 0) {
      // No OS entropy (very old kernel): fall back rather than fail the game.
      std::random_device rd;
      for (; got < size; ++got) bytes[got] = static_cast<unsigned char>(rd());
      return;
    }
    got += static_cast<size_t>(n);
  }
}

uint64_t Random::secureUniform(uint64_t n) {
  if (n <= 1) return 0;
  // Rejection sampling over 64 bits: uniform for any n.
  uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % n;
  for (;;) {
    uint64_t v;
    secureBytes(&v, sizeof v);
    if (v < limit) return v % n;
  }
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/core/random.hpp"

namespace orb_utils {

// Fisher-Yates shuffle in place, each draw a uniform integer below n from the engine's secure
// source (so any length works; a seeded run repeats).
template <class C>
void Shuffle(C& list) {
    using std::swap;
    uint64_t n = static_cast<uint64_t>(std::size(list));
    while (n > 1) {
        const uint64_t k = engine::Random::secureUniform(n);
        --n;
        swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
}

}  // namespace orb_utils

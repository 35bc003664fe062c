#pragma once

#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "orb_utils/utils/none.hpp"
#include "orb_utils/utils/random_provider.hpp"

namespace orb_utils::weight {

class IWeight {
public:
    virtual ~IWeight() = default;
    virtual float Weight() const = 0;
};

struct WeightUtils {
    // Weighted random choice over a sequence of IWeight pointers (raw or smart): the first element
    // whose running weight sum exceeds a draw in [0, total).
    template <class C>
    static auto GetByWeight(const C& weights, random_provider::IRandomProvider& randomProvider)
        -> std::remove_cvref_t<decltype(*std::begin(weights))> {
        float sum = 0;
        for (const auto& w : weights) sum += deref(w).Weight();
        const float r = randomProvider.Range(0.0f, sum);
        float running = 0;
        for (const auto& w : weights) {
            running += deref(w).Weight();
            if (r < running) return w;
        }
        throw std::runtime_error("[ObjectService] Can't choose object");
    }
};

}  // namespace orb_utils::weight

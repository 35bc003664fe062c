/*
 * Holds two float bounds and draws between them through the caller's random provider.
 */
#pragma once

#include "orb_utils/utils/random_provider.hpp"

namespace orb_utils {

struct Range {
    float min = 0;
    float max = 0;

    float Random(random_provider::IRandomProvider& randomProvider) const { return randomProvider.Range(min, max); }
};

}  // namespace orb_utils

#pragma once

#include <string_view>

#include "engine/core/math.hpp"

namespace orb_utils {

struct GizmosUtil {
    // A hook for debug drawing; draws nothing.
    static void DrawText(const glm::vec3& position, std::string_view text) {
        (void)position;
        (void)text;
    }
};

}  // namespace orb_utils

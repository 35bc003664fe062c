#pragma once

#include <string>

namespace orb_utils {

struct ExtensionFormat {
    // "{minutes}:{seconds:00}": 125 gives "2:05", 3600 gives "60:00".
    static std::string TimeLeftFormat(int seconds);
};

}  // namespace orb_utils

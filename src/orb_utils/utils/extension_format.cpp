#include "orb_utils/utils/extension_format.hpp"

#include <cstdio>
#include <cstdlib>

namespace orb_utils {

std::string ExtensionFormat::TimeLeftFormat(int seconds) {
    // Both parts truncate toward zero, so a negative time reads "-1:-05" for -65.
    const long long total = seconds;
    const long long minutes = total / 60;
    const long long rest = total % 60;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%s%02lld", minutes, rest < 0 ? "-" : "", std::llabs(rest));
    return text;
}

}  // namespace orb_utils

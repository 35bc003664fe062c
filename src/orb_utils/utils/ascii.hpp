#pragma once

#include <string>
#include <string_view>

namespace orb_utils {

// Case-insensitive comparisons fold ASCII letters only: every name in our content is ASCII, so
// this matches an invariant-culture comparison for them without depending on the C locale.
char asciiLower(char c);
std::string asciiLower(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace orb_utils

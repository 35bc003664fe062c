/*
 * Folds by plain range checks, so bytes outside A to Z, UTF-8 sequences included, pass unchanged.
 */
#include "orb_utils/utils/ascii.hpp"

namespace orb_utils {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Folding keeps the length, so unequal sizes can't match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

}  // namespace orb_utils

/*
 * Joins two path texts through std::filesystem, which adds a separator where needed.
 */
#include "orb_utils/utils/string_extension.hpp"

#include <filesystem>

std::string StringExtension::AddPath(std::string_view s, std::string_view path) {
    return (std::filesystem::path(s) / std::filesystem::path(path)).string();
}

#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orb_utils/utils/enum_info.hpp"

// Text helpers; "none" is a null pointer or an empty optional.
struct StringExtension {
    static bool IsNullOrEmpty(std::string_view s) { return s.empty(); }
    static bool IsNullOrEmpty(const std::string* s) { return s == nullptr || s->empty(); }
    static bool IsNullOrEmpty(const char* s) { return s == nullptr || *s == '\0'; }
    static bool IsNullOrEmpty(const std::optional<std::string>& s) { return !s || s->empty(); }

    // The value named exactly `s`; the zero value for none, empty or one-character texts;
    // an unknown name throws std::invalid_argument.
    template <orb_utils::DescribedEnum E>
    static E ToEnum(const std::optional<std::string_view>& s) {
        if (!s || s->size() < 2) return E{};
        for (const auto& [value, name] : orb_utils::EnumInfo<E>::entries)
            if (name == *s) return value;
        throw std::invalid_argument("[StringExtension] Unknown enumeration value: " + std::string(*s));
    }
    template <orb_utils::DescribedEnum E>
    static E ToEnum(const char* s) {
        return s ? ToEnum<E>(std::optional<std::string_view>(s)) : E{};
    }
    template <orb_utils::DescribedEnum E>
    static E ToEnum(const std::string& s) {
        return ToEnum<E>(std::optional<std::string_view>(s));
    }

    // True only for exactly "YES".
    static bool ExelToBool(std::string_view s) { return s == "YES"; }

    // `s` and `path` joined as a file path (an absolute `path` replaces `s`).
    static std::string AddPath(std::string_view s, std::string_view path);
};

/*
 * Finds the lowest and highest value of a described enumeration and isolates, clears or shifts
 * bits of flag values. The two lookups scan the EnumInfo entries and so need a specialisation; the
 * bit helpers take any enumeration through its underlying integer. No result of a bit helper is
 * checked against the declared values.
 */
#pragma once

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "orb_utils/utils/enum_info.hpp"

namespace orb_utils {

// Helpers for bit-flag enumerations.
struct FlagUtils {
    // First and last value in ascending value order.
    template <DescribedEnum E>
    static E GetFirst() {
        const auto& entries = EnumInfo<E>::entries;
        static_assert(std::size(EnumInfo<E>::entries) > 0, "the enumeration needs values");
        // Entries may be declared in any order, since the scan compares the underlying numbers:
        // values 4, 1, 2 give 1.
        return std::min_element(entries.begin(), entries.end(), byValue<E>)->first;
    }
    template <DescribedEnum E>
    static E GetLast() {
        const auto& entries = EnumInfo<E>::entries;
        static_assert(std::size(EnumInfo<E>::entries) > 0, "the enumeration needs values");
        return std::max_element(entries.begin(), entries.end(), byValue<E>)->first;
    }

    // The lowest set bit.
    template <class E>
    static E GetRightmostFlag(E e) {
        using U = std::make_unsigned_t<std::underlying_type_t<E>>;
        const U u = unsignedRaw(e);
        // For 12 (binary 1100) the negation ends in 0100, so the AND below leaves 4; zero stays
        // zero. Arithmetic on types narrower than int is done in a wider type, and the cast cuts
        // it back to U.
        const U negated = static_cast<U>(~u + 1u);  // two's-complement negation, without signed overflow
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(static_cast<U>(u & negated)));
    }

    template <class E>
    static E RemoveFlag(E flags, E removed) {
        // Clears each bit set in `removed`, so a combined mask drops several flags at once: 7
        // without 5 leaves 2.
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(raw(flags) & ~raw(removed)));
    }

    template <class E>
    static E GetNextFlag(E flag) {
        using U = std::make_unsigned_t<std::underlying_type_t<E>>;
        // The top bit falls off the end: 128 in an 8-bit type gives 0.
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(static_cast<U>(unsignedRaw(flag) << 1)));
    }
    // Arithmetic shift: the sign bit of a signed underlying type is kept.
    template <class E>
    static E GetPreviousFlag(E flag) {
        // Flag 1 gives 0, as its only bit is shifted out.
        return static_cast<E>(static_cast<std::underlying_type_t<E>>(raw(flag) >> 1));
    }

private:
    template <class E>
    static auto raw(E e) {
        static_assert(std::is_enum_v<E>);
        return static_cast<std::underlying_type_t<E>>(e);
    }
    template <class E>
    static auto unsignedRaw(E e) {
        return static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(raw(e));
    }
    template <class E>
    static bool byValue(const std::pair<E, std::string_view>& a, const std::pair<E, std::string_view>& b) {
        return raw(a.first) < raw(b.first);
    }
};

}  // namespace orb_utils

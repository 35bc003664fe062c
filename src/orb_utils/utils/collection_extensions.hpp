#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "orb_utils/utils/ascii.hpp"
#include "orb_utils/utils/none.hpp"

namespace orb_utils {

namespace detail {
// Name of an engine object, or of the object a component sits on; through pointers too.
template <class T>
const std::string& nameOf(const T& item) {
    const auto& target = deref(item);
    if constexpr (requires { target.name(); }) return target.name();
    else return target.object().name();
}
template <class T>
inline constexpr bool isText = std::is_convertible_v<const T&, std::string_view>;
}  // namespace detail

// Look-ups of engine objects (or components) by name; lists hold pointers, and "none" is null.
// Case-insensitive forms fold ASCII only (see ascii.hpp).
struct CollectionExtensions {
    template <class C>
    using Element = std::remove_cvref_t<decltype(*std::begin(std::declval<C&>()))>;

    // First object whose name equals `name` exactly.
    template <class C>
    static Element<C> GetByName(const C& list, std::string_view name) {
        for (const auto& item : list)
            if (!isNone(item) && detail::nameOf(item) == name) return item;
        return Element<C>{};
    }
    template <class C>
    static bool ContainsName(const C& list, std::string_view name) {
        return !isNone(GetByName(list, name));
    }

    // First object whose name equals `name` ignoring letter case.
    template <class C>
    static Element<C> GetWithName(const C& list, std::string_view name) {
        for (const auto& item : list)
            if (!isNone(item) && equalsIgnoreCase(detail::nameOf(item), name)) return item;
        return Element<C>{};
    }

    // Lists of objects: one is named `name` ignoring case. Lists of texts: one equals it ignoring case.
    template <class C>
    static bool Contains(const C& list, std::string_view name) {
        if constexpr (detail::isText<Element<C>>) {
            for (const auto& text : list)
                if (equalsIgnoreCase(text, name)) return true;
            return false;
        } else {
            return !isNone(GetWithName(list, name));
        }
    }
    template <class C>
    static bool ContainsIgnoreCase(const C& texts, std::string_view element) {
        static_assert(detail::isText<Element<C>>, "ContainsIgnoreCase works on texts");
        return Contains(texts, element);
    }

    // First object whose name contains `part` (case-sensitive).
    template <class C>
    static Element<C> GetWithNameContaining(const C& list, std::string_view part) {
        for (const auto& item : list)
            if (!isNone(item) && detail::nameOf(item).find(part) != std::string::npos) return item;
        return Element<C>{};
    }

    // First component whose object is not active.
    template <class C>
    static Element<C> GetFirstInactiveOrNull(const C& components) {
        for (const auto& c : components)
            if (!isNone(c) && !deref(c).object().activeSelf()) return c;
        return Element<C>{};
    }

    // The value under the lower-cased `name`; the map's keys are expected in lower case.
    template <class M>
    static NoneOr<typename M::mapped_type> GetWithCaseInsensitiveNameOrNull(const M& map, std::string_view name) {
        const auto it = map.find(asciiLower(name));
        if (it == map.end()) return none<typename M::mapped_type>();
        return it->second;
    }

    // Appends `element` unless the list already holds an equal one; true when appended.
    template <class C, class T>
    static bool AddIfNotPresent(C& list, const T& element) {
        for (const auto& e : list)
            if (e == element) return false;
        list.push_back(element);
        return true;
    }

    // A new list: `list` followed by `addition`.
    template <class C, class D>
    static std::vector<Element<C>> AddAndReturn(const C& list, const D& addition) {
        std::vector<Element<C>> out(std::begin(list), std::end(list));
        out.insert(out.end(), std::begin(addition), std::end(addition));
        return out;
    }

    // Standard Base64 (with padding) of the text's UTF-8 bytes.
    static std::string Base64Encode(std::string_view text);
    // Decodes standard Base64 into the UTF-8 text; throws std::invalid_argument on malformed input.
    static std::string Base64Decode(std::string_view base64);
};

}  // namespace orb_utils

#pragma once

#include <memory>
#include <optional>
#include <type_traits>

namespace orb_utils {

namespace detail {
template <class T>
struct IsPointerLike : std::is_pointer<T> {};
template <class T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsPointerLike<std::unique_ptr<T>> : std::true_type {};
template <class T>
struct IsPointerLike<std::weak_ptr<T>> : std::false_type {};
}  // namespace detail

template <class T>
inline constexpr bool isPointerLike = detail::IsPointerLike<std::remove_cvref_t<T>>::value;

// "None" for a value type: pointers are their own none (null); other values are wrapped in an
// optional.
template <class T>
using NoneOr = std::conditional_t<isPointerLike<T>, T, std::optional<T>>;

template <class T>
NoneOr<T> none() {
    return NoneOr<T>{};
}

// Whether a value is none: null pointers and empty optionals; other values never are.
template <class T>
bool isNone(const T& value) {
    if constexpr (isPointerLike<T>) return value == nullptr;
    else if constexpr (requires { value.has_value(); }) return !value.has_value();
    else return false;
}

// Calls through pointers and smart pointers alike.
template <class T>
decltype(auto) deref(T&& value) {
    if constexpr (isPointerLike<T>) return *value;
    else return std::forward<T>(value);
}

}  // namespace orb_utils

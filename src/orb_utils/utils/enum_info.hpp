#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace orb_utils {

// C++ enumerations carry no list of their values or names; an enumeration used with FlagUtils or
// StringExtension::ToEnum declares them once by specialising EnumInfo:
//
//   template <> struct orb_utils::EnumInfo<EColor> {
//       static constexpr std::array<std::pair<EColor, std::string_view>, 2> entries{{
//           {EColor::Red, "Red"}, {EColor::Green, "Green"}}};
//   };
template <class E>
struct EnumInfo;

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires { EnumInfo<E>::entries; };

}  // namespace orb_utils

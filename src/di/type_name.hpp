#pragma once
// Readable type names for error messages: a declared `static constexpr const char* TypeName`
// when the class has one, otherwise the demangled C++ name.
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace di {

std::string demangle(const char* mangled);
inline std::string typeName(const std::type_index& type) { return demangle(type.name()); }

template <class T>
const std::string& typeName() {
  static const std::string name = [] {
    if constexpr (requires { T::TypeName; })
      return std::string(T::TypeName);
    else if constexpr (std::is_same_v<T, std::string>)
      return std::string("std::string");
    else
      return demangle(typeid(T).name());
  }();
  return name;
}

}  // namespace di

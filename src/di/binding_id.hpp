#pragma once
// Identifier of a binding or a signal: a text, or an enumeration value (window layers).
#include <string>
#include <string_view>
#include <type_traits>

#include "di/type_name.hpp"

namespace di {

class BindingId {
 public:
  BindingId() = default;
  BindingId(const char* text) : key_(text ? text : "") {}  // NOLINT: implicit by design
  BindingId(std::string text) : key_(std::move(text)) {}   // NOLINT
  BindingId(std::string_view text) : key_(text) {}         // NOLINT
  template <class E>
    requires std::is_enum_v<E>
  BindingId(E value)  // NOLINT
      : key_(typeName<E>() + "(" + std::to_string(static_cast<long long>(value)) + ")") {}

  bool empty() const { return key_.empty(); }
  const std::string& key() const { return key_; }
  friend bool operator==(const BindingId&, const BindingId&) = default;

 private:
  std::string key_;
};

}  // namespace di

#pragma once
// An entity's persistent identifier within a level.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ecs::utils {

class Uid {
 public:
  constexpr Uid() = default;
  constexpr explicit Uid(int32_t value) : _value(value) {}
  constexpr explicit operator int32_t() const { return _value; }
  constexpr int32_t Value() const { return _value; }

  static constexpr Uid Empty() { return Uid(-1); }

  bool Equals(const Uid& other) const { return _value == other._value; }
  friend constexpr bool operator==(const Uid& a, const Uid& b) { return a._value == b._value; }
  friend constexpr bool operator!=(const Uid& a, const Uid& b) { return a._value != b._value; }
  size_t GetHashCode() const { return static_cast<size_t>(static_cast<uint32_t>(_value)); }

  std::string ToString() const;  // "Uid #7"
  // The inverse of ToString: drops "Uid #" and reads the number; raises std::invalid_argument.
  static Uid Parse(std::string_view text);

 private:
  int32_t _value = 0;
};

}  // namespace ecs::utils

template <>
struct std::hash<ecs::utils::Uid> {
  size_t operator()(const ecs::utils::Uid& u) const noexcept { return u.GetHashCode(); }
};

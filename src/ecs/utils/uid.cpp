/*
 * Text form of an identifier, written by ToString and read back by Parse through std::from_chars.
 */
#include "ecs/utils/uid.hpp"

#include <charconv>
#include <stdexcept>

namespace ecs::utils {

std::string Uid::ToString() const { return "Uid #" + std::to_string(_value); }

Uid Uid::Parse(std::string_view text) {
  constexpr size_t prefix = 5;  // "Uid #"
  if (text.size() <= prefix) throw std::invalid_argument("[Uid] Can't parse uid from: " + std::string(text));
  const std::string_view digits = text.substr(prefix);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill the rest of the text and fit int32_t: "Uid #7x" stops before the x and is
  // refused.
  if (ec != std::errc() || end != digits.data() + digits.size())
    throw std::invalid_argument("[Uid] Can't parse uid from: " + std::string(text));
  return Uid(value);
}

}  // namespace ecs::utils

/*
 * Converts floats to text and back with std::to_chars and std::from_chars, singly or as "|"-joined
 * lists.
 */
#include "persistence/json/float_text.hpp"

#include <charconv>

namespace orb_utils::json {

std::string FormatFloat(float value) {
  // The longest shortest-form float, such as -1.17549435e-38, takes 15 characters, so to_chars
  // can't run out of room.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double FloatAsShortestDouble(float value) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  // Plain widening of 0.1f would give 0.10000000149011612; parsing its text "0.1" as a double
  // gives 0.1.
  double result = value;
  std::from_chars(buffer, end, result);
  return result;
}

std::optional<float> ParseFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto* first = text.data();
  auto* last = text.data() + text.size();
  auto result = std::from_chars(first, last, value);
  // Stopping before last means trailing characters: "1.5x" is refused, as is the out-of-range
  // "1e99".
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return value;
}

std::string JoinFloats(std::span<const float> values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += '|';
    text += FormatFloat(values[i]);
  }
  return text;
}

bool SplitFloats(std::string_view text, std::span<float> values) {
  size_t start = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    size_t end = text.find('|', start);
    bool last = i + 1 == values.size();
    // A separator must follow each piece but the last. For two values, "1|2|3" fails at i = 1,
    // where a "|" is still found, and "1" fails at i = 0.
    if (last != (end == std::string_view::npos)) return false;
    auto piece = text.substr(start, last ? std::string_view::npos : end - start);
    auto value = ParseFloat(piece);
    if (!value) return false;
    // Pieces before a bad one are already stored, so ignore values after a false return.
    values[i] = *value;
    start = end + 1;
  }
  return true;
}

}  // namespace orb_utils::json

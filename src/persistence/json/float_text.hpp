#pragma once
// Locale-free float text: the shortest form that reads back to the same 32-bit value ("1.5", "2", "-3").
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orb_utils::json {

std::string FormatFloat(float value);
// The double nearest the shortest text of value (0.1f gives 0.1), for writers that print doubles.
double FloatAsShortestDouble(float value);
// The whole text must be one number; none otherwise.
std::optional<float> ParseFloat(std::string_view text);

// Components joined by "|" with no spaces: "1.5|2|-3".
std::string JoinFloats(std::span<const float> values);
// Exactly values.size() pieces separated by "|"; false on any other shape.
bool SplitFloats(std::string_view text, std::span<float> values);

}  // namespace orb_utils::json

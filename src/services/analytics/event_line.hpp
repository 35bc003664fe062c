#pragma once
// Pieces of one NDJSON event line: {"id":"<run>-<n>","ts":<UTC ms>, ...}. The run part comes from the
// system's entropy, not the game's seeded random, so ids stay unique across runs with the same seed.
#include <string>
#include <string_view>

namespace services::analytics {

// Appends `"id":"...","ts":...` (no braces).
void AppendIdAndTime(std::string& out);
// Appends `text` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::string_view text);
// The run part of the ids.
const std::string& RunId();

}  // namespace services::analytics

/*
 * Turns a run's report into one line of JSON for programs or lines of text for a person. Both walk
 * the levels in stored order and leave the report unchanged.
 */
#include "app/autoplay/autoplay_report.hpp"

#include <nlohmann/json.hpp>

namespace app::autoplay {

namespace {
// Scene names come from files: anything odd in them is escaped, never cut.
std::string Quoted(const std::string& text) {
  // The result includes the quotes. Invalid UTF-8 is replaced rather than making dump throw, and
  // other non-ASCII text stays as it is.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string AutoplayReport::ToJson() const {
  std::string out = "{\"frames\": " + std::to_string(frames) + ", \"levels\": [";
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelResult& l = levels[i];
    // The comma goes before each entry but the first, so a run without levels still gives a valid
    // "levels": [].
    if (i) out += ", ";
    out += "{\"scene\": " + Quoted(l.scene) + ", \"result\": \"" + (l.won ? "won" : "lost") +
           "\", \"parries\": " + std::to_string(l.parries) +
           ", \"perfect_parries\": " + std::to_string(l.perfectParries) +
           ", \"hits_taken\": " + std::to_string(l.hitsTaken) + ", \"money\": " + std::to_string(l.money) +
           ", \"assist\": " + (l.assist ? "true" : "false") + "}";
  }
  return out + "]}";
}

std::string AutoplayReport::ToText() const {
  std::string text;
  for (const LevelResult& l : levels)
    text += "bulwark: " + l.scene + " " + (l.won ? "won" : "lost") + ": " + std::to_string(l.parries) + " parries (" +
            std::to_string(l.perfectParries) + " perfect), " + std::to_string(l.hitsTaken) + " hits taken, money " +
            std::to_string(l.money) + (l.assist ? ", with the assist" : "") + "\n";
  // Written even when no level finished, so the text is never empty.
  text += "bulwark: " + std::to_string(levels.size()) + " level result(s) in " + std::to_string(frames) + " frames\n";
  return text;
}

}  // namespace app::autoplay

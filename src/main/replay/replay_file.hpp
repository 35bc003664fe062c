#pragma once
// The replay file: a small versioned text format, one line per entry.
//
//   bulwark-replay 1                  format and its version
//   version 0.1.0                     the game version that recorded it
//   seed 42 | step 0.0166… | scene Level_01 | screen 540 960
//   autoplay perfect 7 0              a bot's run: skill, levels, timing noise (optional)
//   file files/commonPlayerData 812 <base64>   a saved file the run started from (app-folder relative)
//   begin
//   12 d 0 270 480                    frame, event: d/m/u pointer id x y; r (release all); k+/k- key code;
//                                      s w h (screen size); f 0|1 (focus)
//   60 h 9c2f…                        the poses' hash taken that frame
//   through 600                       every entry up to frame 600 is written (a flush)
//   report {"frames": …}              the run's report, then
//   end 742                           the last frame; a file without it was cut and plays to its last `through`
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/input.hpp"

namespace bulwark::replay {

// A file refused: the message names it and says why.
struct ReplayError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int kFormatVersion = 1;
inline constexpr uintmax_t kMaxFileBytes = 64u << 20;   // a replay larger than this is refused unread
inline constexpr uintmax_t kMaxSavedFileBytes = 8u << 20;
inline constexpr size_t kMaxSavedFiles = 64;
inline constexpr double kMaxSeconds = 24 * 3600.0;  // a replay claiming a longer run is refused

struct SavedFile {
  std::string name;  // relative to the app folder: one or two plain parts, never "." or ".." or absolute
  std::string bytes;
  bool operator==(const SavedFile&) const = default;
};

// The bot's run a recording started (its presses are recorded; on playback it only keeps the score).
struct AutoplayHeader {
  std::string skill;
  int levels = 7;
  double noise = 0.0;
  bool operator==(const AutoplayHeader&) const = default;
};

struct Header {
  std::string gameVersion;
  uint64_t seed = 0;
  double step = 1.0 / 60.0;
  std::string scene;
  int screenWidth = 540, screenHeight = 960;
  std::optional<AutoplayHeader> autoplay;
  std::vector<SavedFile> files;
};

// One recorded entry of a frame: an input event, a screen size or a focus change.
struct Entry {
  enum Kind { Input, Screen, Focus } kind = Input;
  int64_t frame = 0;
  engine::InputEvent event;
  int width = 0, height = 0;  // Screen
  bool focused = true;        // Focus
  bool operator==(const Entry&) const = default;
};

struct Replay {
  Header header;
  std::vector<Entry> entries;               // by frame, in arrival order
  std::map<int64_t, uint64_t> poseHashes;   // frame -> hash
  std::optional<std::string> report;        // absent in a cut recording
  int64_t lastFrame = 0;                    // `end`, or the last `through` of a cut recording
  bool complete = false;                    // ended with `end`
};

// Whether a saved file's name may be written below a folder: plain parts only.
bool safeSavedName(const std::string& name);

// Text pieces of the format, shared by the writer and the reader.
std::string headerText(const Header& header);
std::string entryLine(const Entry& entry);
std::string hashLine(int64_t frame, uint64_t hash);

// Reads and checks a whole file. Throws ReplayError naming the file: missing, too large, not a replay,
// another format version, another game version, a damaged line (with its number), an unsafe saved name.
Replay readReplay(const std::filesystem::path& file);
// The same over text already read (`name` is used in messages).
Replay parseReplay(const std::string& text, const std::string& name);

std::string encodeBase64(const std::string& bytes);
std::optional<std::string> decodeBase64(const std::string& text);

}  // namespace bulwark::replay

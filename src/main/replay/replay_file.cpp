/*
 * Turns replays into text and back. Reading runs from readReplay (file checks and loading) through
 * parseReplay to Reader, which takes the header first and then the body, one line at a time, and
 * throws ReplayError at the first line it can't accept. Writing has no counterpart class:
 * headerText, entryLine and hashLine each return finished text, newline included. The two sides
 * share field order, word counts and number formats, so a change to one needs the same change in
 * the other.
 */
#include "main/replay/replay_file.hpp"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/app.hpp"

namespace bulwark::replay {

namespace {
constexpr const char* kMagic = "bulwark-replay";
constexpr int kMaxPointerId = 255;
constexpr float kMaxCoordinate = 1e6f;

// 17 significant digits bring a double back bit for bit, so a step of 1/60 is read as exactly the
// value that was recorded.
std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));  // round-trips a float exactly
  return buf;
}

// Key codes are stored as plain integers, so the numeric values of engine::Key are part of the
// format. The two accepted ranges are everything after Unknown up to F3, and A to Z.
bool knownKey(int k) {
  using engine::Key;
  return (k > static_cast<int>(Key::Unknown) && k <= static_cast<int>(Key::F3)) ||
         (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z));
}

// Runs of whitespace collapse, so a field can be neither empty nor contain a space. That is why an
// empty saved file is written as "=" and why the report is cut from the raw line instead.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

template <class T>
bool parseInt(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: ec catches overflow and text without digits, while the end pointer
  // catches trailing characters, as in "12x".
  return ec == std::errc() && p == s.data() + s.size();
}
bool parseFloat(const std::string& s, float& out) {
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // strtof also accepts "nan", "inf" and a numeric prefix; the end pointer and the range checks
  // refuse all three.
  return end == s.c_str() + s.size() && std::isfinite(out) && std::abs(out) <= kMaxCoordinate;
}
bool parseDouble(const std::string& s, double& out) {
  if (s.empty() || s.size() > 40) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// Letters, digits and underscores only, so a scene name can't bring a slash or a dot into a path
// built from it.
bool plainSceneName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// A damaged line may be a whole base64 field, megabytes long; the message shows just its start.
std::string quote(const std::string& line) { return line.size() > 80 ? line.substr(0, 80) + "…" : line; }

class Reader {
 public:
  // Only a reference to the text is kept, so the text must outlive the Reader.
  Reader(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  Replay read() {
    Replay r;
    std::string line;
    if (!next(line)) throw ReplayError("[Replay] " + name_ + " is empty, not a replay");
    auto magic = split(line);
    int format = 0;
    if (magic.size() != 2 || magic[0] != kMagic || !parseInt(magic[1], format))
      throw ReplayError("[Replay] " + name_ + " is not a replay (no \"" + kMagic + "\" first line)");
    if (format != kFormatVersion)
      throw ReplayError("[Replay] " + name_ + " has format version " + magic[1] + "; this build reads version " +
                        std::to_string(kFormatVersion));
    // The header has to come first: readBody needs its step to turn frame numbers into seconds.
    readHeader(r.header);
    readBody(r);
    return r;
  }

 private:
  // The next line; false at the end. A last line without its newline is a write cut short: dropped.
  bool next(std::string& line) {
    if (pos_ >= text_.size()) return false;
    size_t nl = text_.find('\n', pos_);
    if (nl == std::string::npos) {
      pos_ = text_.size();
      return false;
    }
    line.assign(text_, pos_, nl - pos_);
    pos_ = nl + 1;
    // Counted as each whole line is taken, so fail() names the line just read, the first being 1.
    ++lineNo_;
    return true;
  }
  [[noreturn]] void fail(const std::string& why) const {
    throw ReplayError("[Replay] " + name_ + ": line " + std::to_string(lineNo_) + ": " + why);
  }
  [[noreturn]] void damaged(const std::string& line) const { fail("damaged entry \"" + quote(line) + "\""); }

  void readHeader(Header& h) {
    bool seed = false, step = false, scene = false, version = false;
    std::string line;
    while (true) {
      if (!next(line)) fail("the header ends before \"begin\" (a damaged or cut file)");
      auto w = split(line);
      if (w.empty()) damaged(line);
      if (w[0] == "begin" && w.size() == 1) break;
      // Each condition parses and checks its values as well as the keyword, so a bad value falls
      // through the chain to damaged(): "step 0" parses but fails h.step > 0, and no later branch
      // takes it. The screen branch is empty because its condition has already stored both sizes.
      // A repeated version, seed, step, scene or screen line overwrites the earlier one.
      if (w[0] == "version" && w.size() == 2) {
        h.gameVersion = w[1];
        version = true;
      } else if (w[0] == "seed" && w.size() == 2 && parseInt(w[1], h.seed)) {
        seed = true;
      } else if (w[0] == "step" && w.size() == 2 && parseDouble(w[1], h.step) && h.step > 0 && h.step <= 1) {
        step = true;
      } else if (w[0] == "scene" && w.size() == 2) {
        if (!plainSceneName(w[1])) fail("scene \"" + quote(w[1]) + "\" is not a plain scene name");
        h.scene = w[1];
        scene = true;
      } else if (w[0] == "screen" && w.size() == 3 && parseInt(w[1], h.screenWidth) && parseInt(w[2], h.screenHeight) &&
                 h.screenWidth > 0 && h.screenHeight > 0 && h.screenWidth <= 16384 && h.screenHeight <= 16384) {
      } else if (w[0] == "autoplay" && w.size() == 4 && !h.autoplay) {
        // Filled aside and stored only once it has passed its checks. After that !h.autoplay is
        // false, so a second autoplay line ends up as damaged.
        AutoplayHeader a;
        a.skill = w[1];
        if (a.skill != "perfect" && a.skill != "good" && a.skill != "late" && a.skill != "idle")
          fail("unknown bot \"" + quote(a.skill) + "\"");
        if (!parseInt(w[2], a.levels) || a.levels < 1 || a.levels > 1000 || !parseDouble(w[3], a.noise) || a.noise < 0 ||
            a.noise > 10)
          damaged(line);
        h.autoplay = a;
      } else if (w[0] == "file" && w.size() == 4) {
        readFile(h, w, line);
      } else {
        damaged(line);
      }
    }
    // The screen line is not required: without it the header keeps its default 540 by 960.
    if (!version || !seed || !step || !scene) fail("the header lacks its version, seed, step or scene");
    if (h.gameVersion != engine::Application::version())
      throw ReplayError("[Replay] " + name_ + " was recorded by version " + h.gameVersion + "; this is version " +
                        engine::Application::version() + " and can't play it back");
  }

  // Checks the name and the declared size before decoding, then requires the decoded length to
  // match. For example "file a/b 3 QUJD" decodes to the three bytes "ABC" and is accepted; with a
  // 4 in place of the 3 it is damaged.
  void readFile(Header& h, const std::vector<std::string>& w, const std::string& line) {
    if (!safeSavedName(w[1])) fail("saved file name \"" + quote(w[1]) + "\" is not a plain relative name");
    uintmax_t size = 0;
    if (!parseInt(w[2], size) || size > kMaxSavedFileBytes) fail("saved file \"" + w[1] + "\" has a bad or too large size");
    if (h.files.size() >= kMaxSavedFiles) fail("too many saved files");
    for (const auto& f : h.files)
      if (f.name == w[1]) fail("saved file \"" + w[1] + "\" appears twice");
    auto bytes = decodeBase64(w[3]);
    if (!bytes || bytes->size() != size) damaged(line);
    h.files.push_back({w[1], std::move(*bytes)});
  }

  // Entries and hashes wait in the pending containers until a "through" or "end" line confirms
  // them. With "through 600", then entries at 601 and 605 and no further flush, the replay keeps
  // lastFrame 600 and loses those two entries.
  void readBody(Replay& r) {
    std::vector<Entry> pending;  // entries after the last `through`
    std::map<int64_t, uint64_t> pendingHashes;
    // The highest frame read so far, pending ones included. Frames may repeat, since one frame can
    // hold several entries, but never go back.
    int64_t lastSeen = 0;
    std::string line;
    while (next(line)) {
      auto w = split(line);
      if (w.empty()) damaged(line);
      if (r.complete) fail("an entry follows \"end\"");
      if (w[0] == "through" || w[0] == "end") {
        int64_t f = 0;
        // A flush can't claim fewer frames than the entries before it. Equal is fine, so "through
        // 600" may be followed directly by "end 600".
        if (w.size() != 2 || !parseInt(w[1], f) || f < lastSeen || f < r.lastFrame) damaged(line);
        r.entries.insert(r.entries.end(), pending.begin(), pending.end());
        // map::insert keeps existing keys, but none can clash here: a new hash must lie after
        // lastFrame, and so after every hash already moved.
        r.poseHashes.insert(pendingHashes.begin(), pendingHashes.end());
        pending.clear();
        pendingHashes.clear();
        // Multiplied as doubles, so a huge frame number can't overflow. At 1/60 s a step the limit
        // is about 5,184,000 frames.
        if (static_cast<double>(f) * r.header.step > kMaxSeconds) fail("claims " + w[1] + " frames, more than a day");
        r.lastFrame = lastSeen = f;
        r.complete = w[0] == "end";
        continue;
      }
      if (w[0] == "report") {
        if (r.report) fail("a second report");
        if (w.size() < 2) damaged(line);
        size_t at = line.find(' ');
        // Taken from the raw line after the first space, which keeps the JSON's own spacing. It is
        // stored at once, without waiting for a flush.
        r.report = line.substr(at + 1);
        continue;
      }
      int64_t frame = 0;
      // Frames up to lastFrame are closed: after "through 600" the next entry must be at 601 or
      // later.
      if (!parseInt(w[0], frame) || frame < 1 || frame < lastSeen || frame <= r.lastFrame || w.size() < 2)
        damaged(line);
      if (static_cast<double>(frame) * r.header.step > kMaxSeconds) fail("an entry more than a day in");
      lastSeen = frame;
      if (w[1] == "h") {
        uint64_t hash = 0;
        // The length must be exactly the 16 digits hashLine pads to; otherwise a shortened hash
        // would still parse, as a different number.
        if (w.size() != 3 || w[2].size() != 16) damaged(line);
        auto [p, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), hash, 16);
        if (ec != std::errc() || p != w[2].data() + w[2].size()) damaged(line);
        pendingHashes[frame] = hash;
        continue;
      }
      pending.push_back(entryOf(frame, w, line));
    }
    // A cut recording ends at its last flush: what came after it may be an unfinished frame, dropped.
  }

  // The inverse of entryLine. The caller has made sure that w holds at least the frame and the
  // event word. Each branch tests its word count too, so "12 d 0 270", which lacks its y, reaches
  // the final damaged().
  Entry entryOf(int64_t frame, const std::vector<std::string>& w, const std::string& line) const {
    Entry e;
    e.frame = frame;
    const std::string& k = w[1];
    using IE = engine::InputEvent;
    if ((k == "d" || k == "m" || k == "u") && w.size() == 5) {
      e.event.kind = k == "d" ? IE::PointerDown : k == "m" ? IE::PointerMove : IE::PointerUp;
      if (!parseInt(w[2], e.event.id) || e.event.id < 0 || e.event.id > kMaxPointerId ||
          !parseFloat(w[3], e.event.position.x) || !parseFloat(w[4], e.event.position.y))
        damaged(line);
    } else if (k == "r" && w.size() == 2) {
      e.event.kind = IE::ReleaseAll;
    } else if ((k == "k+" || k == "k-") && w.size() == 3) {
      int key = 0;
      // Checked before the cast below, so an Entry read from a file never holds a key outside the
      // known ranges.
      if (!parseInt(w[2], key) || !knownKey(key)) damaged(line);
      e.event.kind = k == "k+" ? IE::KeyDown : IE::KeyUp;
      e.event.key = static_cast<engine::Key>(key);
    } else if (k == "s" && w.size() == 4) {
      e.kind = Entry::Screen;
      if (!parseInt(w[2], e.width) || !parseInt(w[3], e.height) || e.width <= 0 || e.height <= 0 || e.width > 16384 ||
          e.height > 16384)
        damaged(line);
    } else if (k == "f" && w.size() == 3 && (w[2] == "0" || w[2] == "1")) {
      e.kind = Entry::Focus;
      e.focused = w[2] == "1";
    } else {
      damaged(line);
    }
    return e;
  }

  const std::string& text_;
  std::string name_;
  size_t pos_ = 0;
  int lineNo_ = 0;
};

// A character's position is its six-bit value; the ranges in decodeBase64 must agree with this
// order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

bool safeSavedName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  // `parts` counts the slash-separated pieces and `partStart` is true until a piece gets its first
  // character. "files/commonPlayerData" ends with two parts and passes; "a/b/c" has three, and
  // "files/" ends with an empty part, so both fail.
  int parts = 1;
  bool partStart = true;
  for (char c : name) {
    if (c == '/') {
      if (partStart) return false;  // "//" or a leading slash
      ++parts;
      partStart = true;
      continue;
    }
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                 (c == '.' && !partStart);  // no part starts with a dot: no "." or ".."
    if (!plain) return false;
    partStart = false;
  }
  return !partStart && parts <= 2;
}

// Nothing is checked or escaped here: version, scene, skill and file names must be free of
// whitespace, or Reader will count too many words and refuse the line.
std::string headerText(const Header& h) {
  std::string out = std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n";
  out += "version " + h.gameVersion + "\n";
  out += "seed " + std::to_string(h.seed) + "\n";
  out += "step " + number(h.step) + "\n";
  out += "scene " + h.scene + "\n";
  out += "screen " + std::to_string(h.screenWidth) + " " + std::to_string(h.screenHeight) + "\n";
  if (h.autoplay)
    out += "autoplay " + h.autoplay->skill + " " + std::to_string(h.autoplay->levels) + " " + number(h.autoplay->noise) + "\n";
  for (const auto& f : h.files)
    out += "file " + f.name + " " + std::to_string(f.bytes.size()) + " " + encodeBase64(f.bytes) + "\n";
  out += "begin\n";
  return out;
}

// Coordinates go through number(float): a move of pointer 1 to (0.1, 480) in frame 30 becomes "30
// m 1 0.100000001 480", which parses back to the same floats.
std::string entryLine(const Entry& e) {
  std::string out = std::to_string(e.frame);
  if (e.kind == Entry::Screen) return out + " s " + std::to_string(e.width) + " " + std::to_string(e.height) + "\n";
  if (e.kind == Entry::Focus) return out + (e.focused ? " f 1\n" : " f 0\n");
  using IE = engine::InputEvent;
  const auto& ev = e.event;
  auto pointer = [&](const char* k) {
    return out + " " + k + " " + std::to_string(ev.id) + " " + number(ev.position.x) + " " + number(ev.position.y) + "\n";
  };
  switch (ev.kind) {
    case IE::PointerDown: return pointer("d");
    case IE::PointerMove: return pointer("m");
    case IE::PointerUp: return pointer("u");
    case IE::ReleaseAll: return out + " r\n";
    case IE::KeyDown: return out + " k+ " + std::to_string(static_cast<int>(ev.key)) + "\n";
    case IE::KeyUp: return out + " k- " + std::to_string(static_cast<int>(ev.key)) + "\n";
  }
  return out + "\n";
}

std::string hashLine(int64_t frame, uint64_t hash) {
  char buf[48];
  // The longest result is 20 characters of frame, 3 of " h ", 16 digits and a newline: 40 plus the
  // terminator, within the buffer.
  std::snprintf(buf, sizeof buf, "%" PRId64 " h %016" PRIx64 "\n", frame, hash);
  return buf;
}

Replay parseReplay(const std::string& text, const std::string& name) { return Reader(text, name).read(); }

Replay readReplay(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const std::string name = file.string();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw ReplayError("[Replay] " + name + " is not a readable file");
  uintmax_t size = fs::file_size(file, ec);
  if (ec) throw ReplayError("[Replay] " + name + " can't be read: " + ec.message());
  // Refused before the buffer below is allocated, so the size limit also bounds the memory used.
  if (size > kMaxFileBytes)
    throw ReplayError("[Replay] " + name + " is too large (" + std::to_string(size) + " bytes; at most " +
                      std::to_string(kMaxFileBytes) + ")");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ReplayError("[Replay] " + name + " can't be opened");
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // If the file shrank after its size was taken, this drops the unread tail of zero bytes, which
  // would otherwise be parsed as text.
  text.resize(static_cast<size_t>(in.gcount()));
  return parseReplay(text, name);
}

std::string encodeBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The uint8_t casts stop bytes above 127 from being sign-extended over their neighbours where
    // char is signed.
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  // One or two bytes left over are padded to a full group: "A" gives "QQ==" and "AB" gives "QUI=".
  if (size_t rest = bytes.size() - i) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (rest == 2) v |= uint8_t(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  if (out.empty()) out = "=";  // an empty file still has a field
  return out;
}

// Returns nullopt for a length that isn't a multiple of four, a foreign character or misplaced
// padding. The lone "=" that encodeBase64 writes for empty input is handled before the length
// test, which it would fail.
std::optional<std::string> decodeBase64(const std::string& text) {
  if (text == "=") return std::string();
  if (text.size() % 4) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      char c = text[i + j];
      // Padding counts only in the last two places of the last group; anywhere else "=" goes on to
      // value() and is refused.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        v[j] = 0;
        ++pad;
        continue;
      }
      // After a "=" no ordinary character may follow, so "QQ=A" is refused.
      if (pad || (v[j] = value(c)) < 0) return std::nullopt;
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += char((n >> 16) & 255);
    // Each "=" removes one output byte: "QQ==" has pad 2 and yields only the first byte, "A".
    if (pad < 2) out += char((n >> 8) & 255);
    if (pad < 1) out += char(n & 255);
  }
  return out;
}

}  // namespace bulwark::replay

#pragma once
// Pieces of one NDJSON event line: {"id":"<run>-<n>","ts":<UTC ms>, ...}. The run part comes from the
// system's entropy, not the game's seeded random, so ids stay unique across runs with the same seed.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace services::analytics {

// A growable byte buffer that lines are written into in place (no staging copy).
class LineBuffer {
 public:
  // Room for `n` more bytes; write there, then Commit the end.
  char* Reserve(size_t n) {
    if (_capacity - _size < n) Grow(n);
    return _data.get() + _size;
  }
  void Commit(const char* end) { _size = static_cast<size_t>(end - _data.get()); }
  void Append(std::string_view text) {
    char* p = Reserve(text.size());
    std::memcpy(p, text.data(), text.size());
    Commit(p + text.size());
  }
  const char* Data() const { return _data.get(); }
  size_t Size() const { return _size; }
  bool Empty() const { return _size == 0; }
  void Clear() { _size = 0; }
  void EraseFront(size_t n);
  void PrependNewline();

 private:
  void Grow(size_t n);
  std::unique_ptr<char[]> _data;
  size_t _size = 0;
  size_t _capacity = 0;
};

// Writes `"id":"...","ts":...` (no braces) at p, which has room for kIdAndTimeMax bytes (a little
// more than the text, which is at most 71); returns the length.
inline constexpr size_t kIdAndTimeMax = 112;
size_t WriteIdAndTime(char* p);
void AppendIdAndTime(std::string& out);
// Writes `text` quoted at p when it needs no escaping; else false, p unchanged. p has room for
// text.size() + 2 bytes.
namespace detail {
// Bytes a JSON string must escape: controls, the quote and the backslash.
inline constexpr auto kNeedsEscape = [] {
  struct Table {
    bool escape[256] = {};
  } t;
  for (int c = 0; c < 0x20; ++c) t.escape[c] = true;
  t.escape[static_cast<unsigned char>('"')] = true;
  t.escape[static_cast<unsigned char>('\\')] = true;
  return t;
}();
}  // namespace detail

inline bool WritePlainJsonString(char*& p, std::string_view text) {
  for (unsigned char c : text)
    if (detail::kNeedsEscape.escape[c]) return false;
  *p = '"';
  std::memcpy(p + 1, text.data(), text.size());
  p[text.size() + 1] = '"';
  p += text.size() + 2;
  return true;
}
// Appends `text` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, std::string_view text);
// The run part of the ids.
const std::string& RunId();

}  // namespace services::analytics

#pragma once
// Rich-text markup: <b>, <i>, <color=#rrggbb(aa)> and <size=N>, nested, parsed into styled spans.
// Anything that is not a well-formed known tag stays as literal text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::ui {

struct TextSpan {
  std::string text;  // UTF-8, tags removed
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;  // none: the text component's colour
  int size = 0;                // 0: the text component's font size
  int firstChar = 0;           // index of the span's first visible character in the whole text
  int charCount = 0;           // visible characters (code points) in the span
};

struct RichText {
  std::vector<TextSpan> spans;
  std::string plain;  // all span texts
  int charCount = 0;  // visible characters of the whole text
};

// `enabled` false: the whole source is one plain span (markup shown as written).
RichText parseRichText(std::string_view source, bool enabled = true);

// Number of UTF-8 code points.
int countCodePoints(std::string_view text);
// Byte length of the first `count` code points.
size_t codePointPrefixBytes(std::string_view text, int count);

// The spans cut after `visible` characters (negative: all); the type-writer draws these.
std::vector<TextSpan> visibleSpans(const RichText& text, int visible);

}  // namespace engine::ui

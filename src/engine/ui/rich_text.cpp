/*
 * Splits tagged text into styled spans in one pass from left to right, and cuts such a list for
 * gradual display. Literal bytes gather in a buffer that becomes a span when a tag changes the
 * style, while a stack of open tags holds the styles to return to. Bad markup raises no error and
 * stays in the text. Lengths shown to callers count code points, not bytes.
 */
#include "engine/ui/rich_text.hpp"

#include <cctype>
#include <charconv>

namespace engine::ui {
namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct Style {
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;
  int size = 0;
};

// Keeps the complete style from before the tag, so closing restores it without undoing fields.
// After <size=20><size=30>, one </size> goes back to 20.
struct OpenTag {
  TagKind kind;
  Style previous;
};

// Reads two hex digits per channel. "#ff8000" gives 1, 128/255 and 0, and alpha keeps its 1
// because the loop runs three times.
std::optional<Color> parseHexColor(std::string_view v) {
  if (v.empty() || v[0] != '#') return std::nullopt;
  v.remove_prefix(1);
  if (v.size() != 6 && v.size() != 8) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size() / 2; ++i) {
    unsigned value = 0;
    auto [p, ec] = std::from_chars(v.data() + i * 2, v.data() + i * 2 + 2, value, 16);
    // from_chars stops at the first bad digit and still succeeds for "fg", so the end pointer must
    // be checked too.
    if (ec != std::errc() || p != v.data() + i * 2 + 2) return std::nullopt;
    c[i] = static_cast<float>(value) / 255.f;
  }
  return Color(c[0], c[1], c[2], c[3]);
}

std::optional<int> parseSize(std::string_view v) {
  int n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // Rejects "12px", overflow and an empty value. Zero is refused because a span size of 0 means
  // the component's own size.
  if (ec != std::errc() || p != v.data() + v.size() || n <= 0) return std::nullopt;
  return n;
}

}  // namespace

int countCodePoints(std::string_view text) {
  int n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes of "é" count
  // once.
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

size_t codePointPrefixBytes(std::string_view text, int count) {
  if (count <= 0) return 0;
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Stops at the lead byte of the next character, so no character is split. For "aéb" and 2,
      // that is byte 3.
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

RichText parseRichText(std::string_view src, bool enabled) {
  RichText out;
  Style style;
  std::vector<OpenTag> open;
  std::string pending;

  // Stamps the current style on the buffered text, so it must run before the style changes.
  auto flush = [&] {
    if (pending.empty()) return;
    TextSpan s;
    s.text = std::move(pending);
    s.bold = style.bold;
    s.italic = style.italic;
    s.color = style.color;
    s.size = style.size;
    s.firstChar = out.charCount;
    s.charCount = countCodePoints(s.text);
    out.charCount += s.charCount;
    out.plain += s.text;
    out.spans.push_back(std::move(s));
    pending.clear();
  };

  // Tries to apply a tag at src[i] == '<'; returns its length, 0 when it is no tag of ours.
  auto tryTag = [&](size_t i) -> size_t {
    size_t close = src.find('>', i);
    if (close == std::string_view::npos) return 0;
    // The body ends at the first '>'. In "<<b>" it is "<b", so the first '<' stays literal and the
    // next try finds the tag.
    std::string_view body = src.substr(i + 1, close - i - 1);
    size_t length = close - i + 1;
    if (!body.empty() && body[0] == '/') {
      std::string_view name = body.substr(1);
      TagKind kind;
      if (name == "b") kind = TagKind::Bold;
      else if (name == "i") kind = TagKind::Italic;
      else if (name == "color") kind = TagKind::Color;
      else if (name == "size") kind = TagKind::Size;
      else return 0;
      // Only the innermost open tag can close; a stray closer is literal text.
      if (open.empty() || open.back().kind != kind) return 0;
      flush();
      style = open.back().previous;
      open.pop_back();
      return length;
    }
    // Works on a copy, so a bad value can return 0 with nothing flushed or opened.
    Style next = style;
    TagKind kind;
    if (body == "b") {
      kind = TagKind::Bold;
      next.bold = true;
    } else if (body == "i") {
      kind = TagKind::Italic;
      next.italic = true;
    } else if (body.starts_with("color=")) {
      auto c = parseHexColor(body.substr(6));
      if (!c) return 0;
      kind = TagKind::Color;
      next.color = c;
    } else if (body.starts_with("size=")) {
      auto n = parseSize(body.substr(5));
      if (!n) return 0;
      kind = TagKind::Size;
      next.size = *n;
    } else {
      return 0;
    }
    flush();
    open.push_back({kind, style});
    style = next;
    return length;
  };

  // "<b>hi</b>!" gives a bold "hi" at character 0 and a plain "!" at character 2.
  for (size_t i = 0; i < src.size();) {
    if (enabled && src[i] == '<') {
      if (size_t n = tryTag(i)) {
        i += n;
        continue;
      }
    }
    pending += src[i];
    ++i;
  }
  flush();
  return out;
}

std::vector<TextSpan> visibleSpans(const RichText& text, int visible) {
  if (visible < 0 || visible >= text.charCount) return text.spans;
  std::vector<TextSpan> out;
  for (const auto& s : text.spans) {
    if (s.firstChar >= visible) break;
    TextSpan cut = s;
    // Above zero thanks to the break. With spans of 5 and 4 characters and 7 visible, the second
    // keeps 2.
    int keep = visible - s.firstChar;
    if (keep < s.charCount) {
      cut.text.resize(codePointPrefixBytes(s.text, keep));
      cut.charCount = keep;
    }
    out.push_back(std::move(cut));
  }
  return out;
}

}  // namespace engine::ui

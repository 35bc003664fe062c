#include "services/analytics/event_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>

namespace services::analytics {

const std::string& RunId() {
  static const std::string id = [] {
    std::random_device rd;
    std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char buf[17];
    auto r = std::to_chars(buf, buf + 16, v, 16);
    std::string s(buf, r.ptr);
    return std::string(16 - s.size(), '0') + s;
  }();
  return id;
}

namespace {
// The event counter kept as decimal text, counted up in place: cheaper than formatting each time.
struct DecimalCounter {
  char digits[24] = {'0'};
  size_t length = 1;
  void Increment() {
    for (size_t i = length; i-- > 0;) {
      if (digits[i] != '9') {
        ++digits[i];
        return;
      }
      digits[i] = '0';
    }
    std::memmove(digits + 1, digits, length++);
    digits[0] = '1';
  }
};
}  // namespace

size_t WriteIdAndTime(char* p) {
  static DecimalCounter sequence;
  // `"id":"<16 hex digits>-`, padded so that copies have a constant size.
  static const auto head = [] {
    std::array<char, 32> h{};
    std::string text = "\"id\":\"" + RunId() + "-";
    std::memcpy(h.data(), text.data(), text.size());
    return h;
  }();
  constexpr size_t kHeadLength = 6 + 16 + 1;
  // The coarse clock costs a few nanoseconds and is fine enough for a millisecond stamp; the stamp's
  // digits are reused while the millisecond lasts.
  static std::int64_t lastMs = -1;
  static char msText[32];
  static size_t msLength = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  std::int64_t ms = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  if (ms != lastMs) {
    lastMs = ms;
    msLength = static_cast<size_t>(std::to_chars(msText, msText + 24, ms).ptr - msText);
  }
  char* start = p;
  std::memcpy(p, head.data(), head.size());  // constant sizes: the copies compile to a few moves
  p += kHeadLength;
  sequence.Increment();
  // Byte by byte: a wide load right after Increment's byte store would stall on store forwarding.
  const size_t digits = sequence.length;
  for (size_t i = 0; i < digits; ++i) p[i] = sequence.digits[i];
  p += digits;
  std::memcpy(p, "\",\"ts\":", 7);
  p += 7;
  std::memcpy(p, msText, 24);
  p += msLength;
  return static_cast<size_t>(p - start);
}

void AppendIdAndTime(std::string& out) {
  char line[kIdAndTimeMax];
  out.append(line, WriteIdAndTime(line));
}

void LineBuffer::Grow(size_t n) {
  size_t capacity = std::max<size_t>({_capacity * 2, _size + n, 4096});
  auto data = std::make_unique<char[]>(capacity);
  if (_size) std::memcpy(data.get(), _data.get(), _size);
  _data = std::move(data);
  _capacity = capacity;
}

void LineBuffer::EraseFront(size_t n) {
  if (n >= _size) {
    _size = 0;
    return;
  }
  std::memmove(_data.get(), _data.get() + n, _size - n);
  _size -= n;
}

void LineBuffer::PrependNewline() {
  Reserve(1);
  std::memmove(_data.get() + 1, _data.get(), _size);
  _data[0] = '\n';
  ++_size;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  out.append(text.data() + start, text.size() - start);
  out.push_back('"');
}

}  // namespace services::analytics

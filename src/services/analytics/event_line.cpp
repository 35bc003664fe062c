#include "services/analytics/event_line.hpp"

#include <charconv>
#include <chrono>
#include <cstdint>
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

void AppendIdAndTime(std::string& out) {
  static std::uint64_t sequence = 0;
  const std::string& run = RunId();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  char num[24];
  out.append("\"id\":\"");
  out.append(run);
  out.push_back('-');
  auto r = std::to_chars(num, num + sizeof num, ++sequence);
  out.append(num, r.ptr);
  out.append("\",\"ts\":");
  r = std::to_chars(num, num + sizeof num, static_cast<std::int64_t>(ms));
  out.append(num, r.ptr);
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

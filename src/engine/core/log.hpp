#pragma once
// Engine log: info, warning and error lines on standard error, with a capture hook for tests.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

using Sink = std::function<void(LogLevel, const std::string&)>;
// Installs an extra sink (tests capture lines with it); returns an id for removeSink.
int addSink(Sink sink);
void removeSink(int id);
// Silences the standard-error echo (benchmarks, noisy tests); sinks still receive lines.
void setEcho(bool on);
}  // namespace log

// Captures every log line while alive; tests assert on what was reported.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  bool contains(LogLevel level, std::string_view fragment) const;
  size_t count(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int id_;
};

}  // namespace engine

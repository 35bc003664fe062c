/*
 * Sends log lines to standard error and to the installed sinks. One process-wide LogState holds
 * the sinks, the id counter and the echo flag, and its mutex guards them. write copies what it
 * needs under that lock and does the output after releasing it. LogCapture is a sink tied to an
 * object's lifetime: it registers on construction, gathers lines, and unregisters on destruction.
 */
#include "engine/core/log.hpp"

#include "engine/core/event.hpp"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {
// The save pipeline logs from worker threads, so sinks are guarded.
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, log::Sink>> sinks;
  int nextId = 1;
  bool echo = true;
};
LogState& state() {
  static auto* s = new LogState;  // never destroyed: engines torn down at exit still log
  return *s;
}
const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view message) {
  // A string_view need not end in a null character, which the %s below requires, so the text is
  // copied first.
  std::string text(message);
  std::vector<Sink> sinks;
  bool echo;
  {
    std::lock_guard lock(state().mutex);
    echo = state().echo;
    // The sinks are copied so they can be called without the lock; a sink that logs or adds
    // another sink would otherwise block on the mutex its own thread holds.
    for (auto& [id, sink] : state().sinks) sinks.push_back(sink);
  }
  if (echo) std::fprintf(stderr, "%s: %s\n", prefix(level), text.c_str());
  for (auto& sink : sinks) sink(level, text);
}
void info(std::string_view message) { write(LogLevel::Info, message); }
void warning(std::string_view message) { write(LogLevel::Warning, message); }
void error(std::string_view message) { write(LogLevel::Error, message); }

int addSink(Sink sink) {
  std::lock_guard lock(state().mutex);
  // Ids only count up, so the id of a removed sink does not come to name a newer one.
  int id = state().nextId++;
  state().sinks.emplace_back(id, std::move(sink));
  return id;
}
void removeSink(int id) {
  std::lock_guard lock(state().mutex);
  auto& sinks = state().sinks;
  std::erase_if(sinks, [id](auto& entry) { return entry.first == id; });
}
void setEcho(bool on) {
  std::lock_guard lock(state().mutex);
  state().echo = on;
}
}  // namespace log

void reportHandlerException(const std::string& what) {
  log::error("[Event] Exception in an event handler: " + what);
}

LogCapture::LogCapture() {
  // Lines may arrive from save workers; the vector is only read on the main thread after joins/polls.
  static std::mutex captureMutex;
  // The sink keeps a pointer to this object, so the object must stay at one address, and the
  // destructor has to remove the sink.
  id_ = log::addSink([this](LogLevel level, const std::string& text) {
    std::lock_guard lock(captureMutex);
    lines_.push_back({level, text});
  });
}
LogCapture::~LogCapture() { log::removeSink(id_); }

bool LogCapture::contains(std::string_view fragment) const {
  // An empty fragment matches every line, so the result then only tells whether something was
  // captured.
  for (auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}
bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
  for (auto& line : lines_)
    if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
  return false;
}
size_t LogCapture::count(LogLevel level) const {
  size_t n = 0;
  // The comparison adds 1 for a matching line and 0 otherwise.
  for (auto& line : lines_) n += line.level == level;
  return n;
}

}  // namespace engine

#include "di/log.hpp"

#include <iostream>

namespace di::log {

namespace {
void toStderr(Level level, std::string_view message) {
  std::cerr << (level == Level::Warning ? "warning: " : "error: ") << message << '\n';
}
Sink& sink() {
  static Sink s = &toStderr;
  return s;
}
}  // namespace

void setSink(Sink s) { sink() = s ? s : &toStderr; }
void warning(std::string_view message) { sink()(Level::Warning, message); }
void error(std::string_view message) { sink()(Level::Error, message); }

}  // namespace di::log

/*
 * Keeps process-wide application settings in function-local statics and derives the data paths
 * from them and from the environment. Quitting is only a flag: quit() raises it, and whoever runs
 * the loop has to poll quitRequested(). openUrl() starts the opener as a separate process and
 * leaves the waiting to a detached thread.
 */
#include "engine/core/app.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"

extern char** environ;

namespace engine {
namespace {
std::filesystem::path& folderOverride() {
  static std::filesystem::path p;
  return p;
}
std::string& versionText() {
  static std::string v = "0.1.0";
  return v;
}
std::string& openerProgram() {
  static std::string p = "xdg-open";
  return p;
}
bool& quitFlag() {
  static bool q = false;
  return q;
}
}  // namespace

std::filesystem::path Application::appFolder() {
  // An empty override counts as unset, so setAppFolder("") brings the environment lookup back.
  if (!folderOverride().empty()) return folderOverride();
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "bulwark";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "bulwark";
}

std::filesystem::path Application::persistentDataPath() {
  auto path = appFolder() / "files";
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // A failure is only logged: the caller still gets the path, and its own file access is what
  // fails.
  if (ec) log::error("[Application] Can't create data folder " + path.string() + ": " + ec.message());
  return path;
}

void Application::setAppFolder(const std::filesystem::path& folder) { folderOverride() = folder; }
std::string Application::productName() { return "Bulwark"; }
std::string Application::version() { return versionText(); }
void Application::setVersion(std::string version) { versionText() = std::move(version); }
void Application::quit() { quitFlag() = true; }
bool Application::quitRequested() { return quitFlag(); }
void Application::clearQuit() { quitFlag() = false; }
void Application::setUrlOpener(std::string program) {
  openerProgram() = program.empty() ? std::string("xdg-open") : std::move(program);
}
std::string Application::urlOpener() { return openerProgram(); }

bool Application::openUrl(std::string_view url) {
  std::string target(url);
  if (const char* off = std::getenv("BULWARK_NO_OPEN_URL"); off && *off == '1') {
    log::info("[Application] Open URL (disabled): " + target);
    // Reports success, so callers take the same path as when a URL really opens.
    return true;
  }
  // The URL is a single argv entry: nothing in it can reach a shell.
  std::string program = openerProgram();
  // posix_spawnp wants writable strings and a closing null. Both strings are locals that outlive
  // the call.
  std::vector<char*> argv = {program.data(), target.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // The error comes back as the return value. Zero only means that the process was started; the
  // opener's own exit status is dropped.
  if (rc != 0) {
    log::warning("[Application] Can't open URL: " + target);
    return false;
  }
  // Reap it off the main thread so no zombie stays and the frame never waits for the opener.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace engine

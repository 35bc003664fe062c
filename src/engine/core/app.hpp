#pragma once
// Application services: the app folder and persistent data path, name and version, quit, open URL.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Application {
 public:
  // App folder: --data-dir, else $XDG_DATA_HOME/bulwark, else ~/.local/share/bulwark.
  static std::filesystem::path appFolder();
  // The engine's persistent data directory: <app folder>/files (created on first use).
  static std::filesystem::path persistentDataPath();
  static void setAppFolder(const std::filesystem::path& folder);

  static std::string productName();
  static std::string version();
  static void setVersion(std::string version);

  // Asks the frame loop to stop after the current frame.
  static void quit();
  static bool quitRequested();
  static void clearQuit();

  // Hands the URL to the opener program as its one argument, spawned without a shell.
  // Returns false when it could not be spawned. Set BULWARK_NO_OPEN_URL=1 to only log (tests, CI).
  static bool openUrl(std::string_view url);
  // The opener program (looked up on PATH unless it has a slash); default "xdg-open".
  static void setUrlOpener(std::string program);
  static std::string urlOpener();
};

}  // namespace engine

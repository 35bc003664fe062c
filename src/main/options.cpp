/*
 * Turns the command line into an Options value with CLI11. Each option is bound to a field, so
 * parsing writes straight into the caller's struct, and fields whose option is absent keep their
 * defaults. Single values are checked by validators attached to the option, combinations by
 * needs() or by the test after the parse. The result is empty when the run should go on and an
 * exit code when it should stop.
 */
#include "main/options.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>

#include "engine/core/app.hpp"

namespace bulwark {

namespace {
// Refuses "-3" with a short message (CLI11's own bound reads "0 to 1.79769e+308").
const CLI::Validator kNotNegative(
    [](std::string& text) -> std::string {
      // A validator returns an empty string to accept. The raw text is tested, not the number, so
      // "-0" is refused as well.
      return !text.empty() && text.front() == '-' ? "must not be negative" : std::string();
    },
    "NON-NEGATIVE");
// A spread in seconds: a finite number up to ten ("nan" and "inf" read as numbers too).
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      // Only the upper bound is tested here: "10" passes and "10.5" doesn't. The lower bound comes
      // from kNotNegative, which --noise also runs.
      return std::isfinite(v) && v <= 10.0 ? std::string() : std::string("must be a number of seconds from 0 to 10");
    },
    "SECONDS");
}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Bulwark: parry, counter, advance."};
  app.add_flag("--headless", o.headless, "Run without a window");
  app.add_option("--data-dir", o.dataDir, "App folder for saves and settings");
  app.add_option("--assets", o.assetsDir, "Assets folder (default: the game's own)");
  app.add_option("--scene", o.scene, "Load this scene instead of the start scene");
  app.set_version_flag("--version", engine::Application::productName() + " " + engine::Application::version(),
                       "Print the name and version, then exit");
  app.add_option("--frames", o.frames, "Run this many frames, then exit")->check(kNotNegative);
  app.add_option("--seed", o.seed, "Seed for every random source")->check(kNotNegative);
  app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
  auto* autoplay = app.add_flag("--autoplay", o.autoplay, "Let the bot play from the splash scene on");
  app.add_option("--bot", o.bot, "Bot skill")->check(CLI::IsMember({"perfect", "good", "late", "idle"}))->needs(autoplay);
  app.add_option("--levels", o.levels, "Stop after this many level results")->check(CLI::PositiveNumber)->needs(autoplay);
  app.add_option("--noise", o.noise, "Spread in seconds of a random delay in each of the bot's presses")
      ->check(kNotNegative)
      ->check(kSeconds)
      ->needs(autoplay);
  app.add_option("--report", o.report, "Print a report when the run ends")->check(CLI::IsMember({"json"}));
  app.add_flag("--debug-draw", o.debugDraw, "Draw debug lines and labels");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as well, since CLI11 throws for them too; exit() prints the
    // fitting text and returns the code.
    return app.exit(e);
  }
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "error: --screenshot needs a window; it can't be used with --headless\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace bulwark

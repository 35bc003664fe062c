// difficulty [--seeds N] [--jobs J] [--chart PNG] [--markdown] [SCENE...]: plays each level headless
// with bots of growing timing noise over many seeds and prints per level and bot the win rate, the
// hits taken per run and the share of parries that were perfect; then checks the rise in difficulty.
#include <CLI/CLI.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/autoplay/autoplay_bot.hpp"
#include "app/autoplay/autoplay_run.hpp"
#include "chart.hpp"
#include "di/scene_context.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "level_checker.hpp"
#include "main/game_types.hpp"

namespace {

namespace fs = std::filesystem;
using app::autoplay::BotSkill;

// One player profile: Skill and Noise go into the autoplay settings, while Name and Color label
// the table column and the chart line. A Noise above 0 also puts the bot under the rise rule at
// the end of main.
struct Bot {
  std::string Name;
  BotSkill Skill;
  double Noise;
  std::array<unsigned char, 3> Color;
};

// Order matters here: a Job stores a bot as its index in this list, and the first entry must stay
// the noise-free perfect bot because main reads index 0 for the "wins every level" check.
const std::vector<Bot> BOTS = {
    {"perfect", BotSkill::Perfect, 0.0, {30, 120, 60}},       {"perfect+0.3", BotSkill::Perfect, 0.3, {40, 110, 200}},
    {"perfect+0.4", BotSkill::Perfect, 0.4, {150, 70, 190}},  {"perfect+0.5", BotSkill::Perfect, 0.5, {220, 60, 60}},
    {"good", BotSkill::Good, 0.0, {230, 150, 20}},            {"idle", BotSkill::Idle, 0.0, {120, 120, 120}},
};

// Sums over the seeds of one level and bot. WinRate gives 0 when there are no runs, so an empty
// tally can be read without dividing by zero.
struct Tally {
  int Runs = 0, Wins = 0;
  long Hits = 0, Parries = 0, Perfect = 0;
  double WinRate() const { return Runs ? static_cast<double>(Wins) / Runs : 0.0; }
};

// One level, one bot, one seed, in a fresh engine and data folder.
app::autoplay::LevelResult PlayOnce(const std::string& assets, const std::string& scene, const Bot& bot, uint64_t seed) {
  // The process id keeps workers that play at the same time out of each other's folder. Wiping it
  // first means that no save data from an earlier job in the same worker carries over.
  const fs::path data = fs::temp_directory_path() / ("bulwark_difficulty_" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  app::autoplay::LevelResult result;
  result.scene = scene;
  {
    // The inner block ends the engine's life before its data folder is removed below.
    engine::EngineConfig cfg;
    cfg.assets = assets;
    cfg.fixedStep = true;
    // The job's seed goes to the engine here and to the bot further down, so both vary together
    // from run to run.
    cfg.seed = seed;
    cfg.appFolder = data;
    engine::Engine eng(cfg);
    bulwark::registerGameTypes();
    eng.scenes().loadScene(scene);
    if (auto* context = di::SceneContext::find("[GAME CONTEXT]")) context->run();
    app::autoplay::AutoplaySettings s;
    s.skill = bot.Skill;
    s.levels = 1;
    s.noise = bot.Noise;
    s.seed = seed;
    auto run = app::autoplay::RunAutoplay(eng, s);
    // One level is requested, so the front entry is the whole result. With an empty report the
    // default result, carrying just the scene name, is returned.
    if (!run.report.levels.empty()) result = run.report.levels.front();
  }
  fs::remove_all(data);
  return result;
}

// Level and Bot are indexes into the levels list and BOTS, which lets a result line carry plain
// numbers instead of names.
struct Job {
  size_t Level, Bot;
  uint64_t Seed;
};

// Runs the jobs in `jobs` worker processes (one engine per process at a time); one line per job.
std::vector<std::string> RunJobs(const std::string& assets, const std::vector<std::string>& levels,
                                 const std::vector<Job>& all, int jobs) {
  // Named before the fork, so the parent and its workers agree on the folder.
  const fs::path dir = fs::temp_directory_path() / ("bulwark_difficulty_out_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::ofstream out(dir / std::to_string(w));
      // Worker w takes every jobs-th entry: with 4 workers, worker 1 plays jobs 1, 5, 9 and so on.
      // Each worker writes its own file, so no locking is needed.
      for (size_t i = static_cast<size_t>(w); i < all.size(); i += static_cast<size_t>(jobs)) {
        const Job& j = all[i];
        const auto r = PlayOnce(assets, levels[j.Level], BOTS[j.Bot], j.Seed);
        out << j.Level << ' ' << j.Bot << ' ' << r.won << ' ' << r.hitsTaken << ' ' << r.parries << ' '
            << r.perfectParries << '\n';
      }
      // _Exit runs no destructors, so the file must be closed by hand or its buffered lines would
      // be lost. It also keeps the child from returning into main and printing a report of its
      // own.
      out.close();
      std::_Exit(0);
    }
    workers.push_back(pid);
  }
  // The files are read only after the workers have ended, otherwise the last lines might not be
  // written yet.
  for (pid_t p : workers) ::waitpid(p, nullptr, 0);
  std::vector<std::string> lines;
  for (int w = 0; w < jobs; ++w) {
    std::ifstream in(dir / std::to_string(w));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  fs::remove_all(dir);
  return lines;
}

// For 50 runs with 40 wins, 60 hits and 150 perfect out of 200 parries this gives "0.80 / 1.2 /
// 75%". Zero runs or parries show as 0.
std::string Cell(const Tally& t) {
  char buf[64];
  const double share = t.Parries ? static_cast<double>(t.Perfect) / static_cast<double>(t.Parries) : 0.0;
  std::snprintf(buf, sizeof buf, "%.2f / %.1f / %.0f%%", t.WinRate(), t.Runs ? static_cast<double>(t.Hits) / t.Runs : 0.0,
                100.0 * share);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Measures each level's difficulty with bots of growing timing noise"};
  std::string assets = BULWARK_ASSETS, chart;
  int seeds = 50, jobs = 4;
  std::vector<std::string> levels;
  app.add_option("--assets", assets, "the assets folder");
  app.add_option("--seeds", seeds, "runs per level and bot")->check(CLI::Range(1, 100000));
  app.add_option("--jobs", jobs, "worker processes")->check(CLI::Range(1, 64));
  app.add_option("--chart", chart, "write the win-rate chart to this PNG");
  app.add_option("scenes", levels, "scene names (default: every Level_NN)");
  CLI11_PARSE(app, argc, argv);
  // The shipped levels come back sorted by name; scenes from the command line keep the order
  // given. The rise check below depends on that order.
  if (levels.empty()) levels = tools::level_check::ShippedLevels(assets);
  // Set before RunJobs forks, so the workers inherit it.
  engine::log::setEcho(false);

  std::vector<Job> all;
  for (size_t l = 0; l < levels.size(); ++l)
    for (size_t b = 0; b < BOTS.size(); ++b)
      for (int s = 1; s <= seeds; ++s) all.push_back({l, b, static_cast<uint64_t>(s)});
  // Indexing a missing pair creates a zeroed Tally, so the later lookups need no check for
  // presence.
  std::map<std::pair<size_t, size_t>, Tally> tally;
  for (const auto& line : RunJobs(assets, levels, all, jobs)) {
    size_t l = 0, b = 0;
    int won = 0, hits = 0, parries = 0, perfect = 0;
    // Lines arrive grouped by worker, not by level, so each one names its own level and bot. A
    // line without all six numbers is dropped and does not count as a run.
    if (std::sscanf(line.c_str(), "%zu %zu %d %d %d %d", &l, &b, &won, &hits, &parries, &perfect) != 6) continue;
    Tally& t = tally[{l, b}];
    ++t.Runs;
    t.Wins += won;
    t.Hits += hits;
    t.Parries += parries;
    t.Perfect += perfect;
  }

  // The table: a row per level, a cell per bot (win rate / hits per run / perfect share).
  std::printf("Seeds per level and bot: %d. Each cell: win rate / hits taken per run / perfect share of parries.\n\n", seeds);
  std::printf("| level |");
  for (const auto& b : BOTS) std::printf(" %s |", b.Name.c_str());
  std::printf("\n|---|");
  for (size_t b = 0; b < BOTS.size(); ++b) std::printf("---|");
  std::printf("\n");
  for (size_t l = 0; l < levels.size(); ++l) {
    std::printf("| %s |", levels[l].c_str());
    for (size_t b = 0; b < BOTS.size(); ++b) std::printf(" %s |", Cell(tally[{l, b}]).c_str());
    std::printf("\n");
  }

  // The rise: noisy bots lose more often further on, never much less; the perfect bot wins all;
  // the idle bot loses the first level.
  bool noisyMet = true;
  std::printf("\n");
  const size_t last = levels.size() - 1;
  for (size_t b = 0; b < BOTS.size(); ++b) {
    if (BOTS[b].Noise <= 0.0) continue;
    // No difference between two win rates can be below -1, so the first pair always replaces it.
    // Rates of 1.00, 0.90, 0.95 and 0.60 give a largest rise of 0.05 and a drop of 0.40, which
    // meets both limits.
    double rise = -1.0;
    for (size_t l = 0; l < last; ++l) rise = std::max(rise, tally[{l + 1, b}].WinRate() - tally[{l, b}].WinRate());
    const double drop = tally[{0, b}].WinRate() - tally[{last, b}].WinRate();
    const bool good = drop >= 0.3 && rise <= 0.1;
    noisyMet &= good;
    std::printf("%s: first to last level drop %.2f (at least 0.30), largest rise %.2f (at most 0.10): %s\n",
                BOTS[b].Name.c_str(), drop, rise, good ? "met" : "missed");
  }
  bool perfectAll = true;
  for (size_t l = 0; l < levels.size(); ++l) perfectAll &= tally[{l, 0}].Wins == tally[{l, 0}].Runs;
  std::printf("perfect wins every level: %s\n", perfectAll ? "yes" : "no");
  const auto idle = std::find_if(BOTS.begin(), BOTS.end(), [](const Bot& b) { return b.Skill == BotSkill::Idle; });
  // A single win by the idle bot on the first level, over all its seeds, fails this check.
  const bool idleLoses = tally[{0, static_cast<size_t>(idle - BOTS.begin())}].Wins == 0;
  std::printf("idle loses %s: %s\n", levels[0].c_str(), idleLoses ? "yes" : "no");
  const bool ok = noisyMet && perfectAll && idleLoses;

  // Drawn after the checks but regardless of their outcome, so a missed rule still leaves a chart
  // to look at.
  if (!chart.empty()) {
    std::vector<tools::difficulty::Series> series;
    for (size_t b = 0; b < BOTS.size(); ++b) {
      tools::difficulty::Series s{BOTS[b].Name, BOTS[b].Color, {}};
      for (size_t l = 0; l < levels.size(); ++l) s.Values.push_back(tally[{l, b}].WinRate());
      series.push_back(s);
    }
    std::vector<std::string> labels;
    // "Level_03" becomes "03". Without an underscore, find returns npos, adding 1 wraps to 0, and
    // the whole name is kept.
    for (const auto& l : levels) labels.push_back(l.substr(l.find('_') + 1));
    const std::string title = "Win rate per level, " + std::to_string(seeds) + " seeds per level and bot";
    if (!tools::difficulty::WriteLineChart(chart, title, labels, series)) {
      std::fprintf(stderr, "[Difficulty] can't write %s\n", chart.c_str());
      return 1;
    }
  }
  return ok ? 0 : 1;
}

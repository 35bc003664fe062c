// The bot plays the first level through the real executable, headless, in a scratch data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// Starts the game executable as a child process with a bot at the controls and judges the run by
// its exit code, its last output line and the player record left on disk. play() does the whole
// round: it builds the command, collects the output, reads the record and clears the folder away.
// The tests compare bots of different skill, repeat a run with the same seed, play twice on one
// data folder, and read the plain text result.
struct Played {
  int code = -1;
  std::string out;     // standard output only
  std::string last;    // its last line
  std::string record;  // the saved player record afterwards
};

std::filesystem::path scratch() {
  // The process id keeps test programs running side by side apart, and the counter keeps the runs
  // within one program apart.
  static int runs = 0;
  return std::filesystem::temp_directory_path() /
         ("bulwark_autoplay_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
}

// Runs the game headless on `dir` (kept when asked, for a second run on the same data).
Played play(const std::string& args, std::filesystem::path dir = scratch(), bool keep = false) {
  std::filesystem::create_directories(dir);
  // Standard error goes to a file of its own, so log lines can't land after the report and be
  // taken for the last line.
  const std::string cmd = std::string(BULWARK_EXE) + " --headless --data-dir " + (dir / "data").string() + " " + args +
                          " 2>" + (dir / "err").string();
  Played r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = pclose(p);
    // A death by signal is reported the way a shell does it, as 128 plus the signal number: signal
    // 11 gives 139. If popen fails, the code stays -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r.last = line;
  // Read before the folder is removed. Only the first line is kept, and a missing file leaves the
  // record empty.
  std::ifstream record(dir / "data" / "filescommonPlayerData");
  std::getline(record, r.record);
  if (!keep) std::filesystem::remove_all(dir);
  return r;
}

// The flags for parries, perfect parries and hits only say whether the count is above zero, not
// how large it is.
struct BotCase {
  const char* bot;
  bool wins;
  bool parries;
  bool perfect;
  bool hits;
};

// GoogleTest finds this by its name and signature and prints the bot's name for a failing case
// instead of the bytes of the struct.
void PrintTo(const BotCase& c, std::ostream* os) { *os << c.bot; }

class AutoplayBots : public ::testing::TestWithParam<BotCase> {};

TEST_P(AutoplayBots, PlayTheFirstLevelAsTheirSkillSays) {
  const BotCase& c = GetParam();
  Played r = play(std::string("--autoplay --bot ") + c.bot + " --levels 1 --report json --scene Level_01 --seed 4");
  ASSERT_EQ(r.code, 0) << r.out;
  // With exceptions turned off, broken JSON gives a discarded value, so the next check fails and
  // prints the output instead of the parser throwing.
  const auto report = nlohmann::json::parse(r.last, nullptr, false);
  ASSERT_TRUE(report.is_object()) << "the report is the last line: " << r.out;
  EXPECT_GT(report.value("frames", 0), 0);
  ASSERT_EQ(report["levels"].size(), 1u) << r.last;
  const auto& level = report["levels"][0];
  EXPECT_EQ(level["scene"], "Level_01");
  EXPECT_EQ(level["result"], c.wins ? "won" : "lost") << r.last;
  EXPECT_EQ(level["parries"].get<int>() > 0, c.parries) << r.last;
  EXPECT_EQ(level["perfect_parries"].get<int>() > 0, c.perfect) << r.last;
  EXPECT_EQ(level["hits_taken"].get<int>() > 0, c.hits) << r.last;
  EXPECT_LE(level["perfect_parries"].get<int>(), level["parries"].get<int>());
  const int money = level["money"].get<int>();
  if (c.wins) {
    EXPECT_GE(money, 600) << "300 to start with and a reward of 300..599";
    EXPECT_LE(money, 899);
    EXPECT_NE(r.record.find("\"Money\":" + std::to_string(money)), std::string::npos) << "on disk: " << r.record;
  } else {
    // A lost level pays no reward, so the money is still the 300 the player starts with.
    EXPECT_EQ(money, 300);
  }
}

INSTANTIATE_TEST_SUITE_P(Skills, AutoplayBots,
                         ::testing::Values(BotCase{"perfect", true, true, true, false},
                                           BotCase{"good", true, true, false, false},
                                           BotCase{"late", false, false, false, true},
                                           BotCase{"idle", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.bot); });

TEST(Autoplay, TheSameSeedRepeatsTheRunEvenWithNoise) {
  const std::string args = "--autoplay --levels 1 --noise 0.3 --report json --scene Level_01 --seed 17";
  // The default argument is evaluated at each call, so the two runs get separate fresh folders and
  // neither sees the other's saved data.
  Played a = play(args), b = play(args);
  ASSERT_EQ(a.code, 0) << a.out;
  EXPECT_EQ(a.last, b.last);
  EXPECT_NE(a.last.find("\"levels\": [{"), std::string::npos) << a.last;
}

TEST(Autoplay, FromTheSplashASecondRunOnTheSameDataPlaysTheNextLevelWithTheMoneyCarriedOn) {
  const auto dir = scratch();
  // The folder is kept here so that the second run finds the saved progress; the second call then
  // removes it.
  Played first = play("--autoplay --levels 1 --report json --seed 6", dir, true);
  Played second = play("--autoplay --levels 1 --report json --seed 6", dir);
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_EQ(second.code, 0) << second.out;
  const auto a = nlohmann::json::parse(first.last, nullptr, false), b = nlohmann::json::parse(second.last, nullptr, false);
  ASSERT_TRUE(a.is_object() && b.is_object()) << first.last << "\n" << second.last;
  EXPECT_EQ(a["levels"][0]["scene"], "Level_01");
  EXPECT_EQ(b["levels"][0]["scene"], "Level_02");
  EXPECT_EQ(b["levels"][0]["result"], "won");
  // 300 is the smallest reward for a win, so the second run must end at least that far above the
  // first.
  EXPECT_GE(b["levels"][0]["money"].get<int>(), a["levels"][0]["money"].get<int>() + 300) << second.last;
}

TEST(Autoplay, TheDefaultBotIsPerfectAndWithoutJsonAPersonReadsTheResult) {
  Played r = play("--autoplay --levels 1 --scene Level_01 --seed 4");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Level_01 won"), std::string::npos) << r.out;
  // The text would contain "(0 perfect)" had the bot made no perfect parry, so its absence shows
  // which skill is the default.
  EXPECT_EQ(r.out.find("(0 perfect)"), std::string::npos) << r.out;
}

}  // namespace

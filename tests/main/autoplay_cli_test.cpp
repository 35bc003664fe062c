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

struct Played {
  int code = -1;
  std::string out;   // standard output only
  std::string last;  // its last line
};

Played play(const std::string& args) {
  static int runs = 0;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("bulwark_autoplay_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
  std::filesystem::create_directories(dir);
  const std::string cmd = std::string(BULWARK_EXE) + " --headless --data-dir " + (dir / "data").string() + " " + args +
                          " 2>" + (dir / "err").string();
  Played r;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r.last = line;
  std::filesystem::remove_all(dir);
  return r;
}

struct BotCase {
  const char* bot;
  bool wins;
  bool parries;
  bool perfect;
  bool hits;
};

void PrintTo(const BotCase& c, std::ostream* os) { *os << c.bot; }

class AutoplayBots : public ::testing::TestWithParam<BotCase> {};

TEST_P(AutoplayBots, PlayTheFirstLevelAsTheirSkillSays) {
  const BotCase& c = GetParam();
  Played r = play(std::string("--autoplay --bot ") + c.bot + " --levels 1 --report json --scene Level_01 --seed 4");
  ASSERT_EQ(r.code, 0) << r.out;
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
  EXPECT_TRUE(level["money"].is_number_integer());
}

INSTANTIATE_TEST_SUITE_P(Skills, AutoplayBots,
                         ::testing::Values(BotCase{"perfect", true, true, true, false},
                                           BotCase{"good", true, true, false, false},
                                           BotCase{"late", false, false, false, true},
                                           BotCase{"idle", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.bot); });

TEST(Autoplay, TheSameSeedRepeatsTheRunEvenWithNoise) {
  const std::string args = "--autoplay --levels 1 --noise 0.3 --report json --scene Level_01 --seed 17";
  Played a = play(args), b = play(args);
  ASSERT_EQ(a.code, 0) << a.out;
  EXPECT_EQ(a.last, b.last);
  EXPECT_NE(a.last.find("\"levels\": [{"), std::string::npos) << a.last;
}

TEST(Autoplay, TheDefaultBotIsPerfectAndWithoutJsonAPersonReadsTheResult) {
  Played r = play("--autoplay --levels 1 --scene Level_01 --seed 4");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Level_01 won"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("(0 perfect)"), std::string::npos) << r.out;
}

}  // namespace

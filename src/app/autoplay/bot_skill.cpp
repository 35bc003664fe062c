/*
 * One table ties each skill to its name and press lead, and the look-ups scan it from the top, so
 * a new skill needs an enum value and a row here.
 */
#include "app/autoplay/bot_skill.hpp"

namespace app::autoplay {

namespace {
struct SkillRow {
  BotSkill skill;
  const char* name;
  std::optional<double> lead;
};
constexpr double PERFECT_LEAD = 0.35, GOOD_LEAD = 1.0, LATE_LEAD = -0.25;
const SkillRow SKILLS[] = {{BotSkill::Perfect, "perfect", PERFECT_LEAD},
                           {BotSkill::Good, "good", GOOD_LEAD},
                           {BotSkill::Late, "late", LATE_LEAD},
                           {BotSkill::Idle, "idle", std::nullopt}};
}  // namespace

std::optional<BotSkill> ParseBotSkill(std::string_view name) {
  for (const SkillRow& row : SKILLS)
    if (name == row.name) return row.skill;
  return std::nullopt;
}

const char* BotSkillName(BotSkill skill) {
  for (const SkillRow& row : SKILLS)
    if (row.skill == skill) return row.name;
  return "?";
}

// Idle's row holds nullopt, so a caller gets the same answer for it as for a skill that has no
// row.
std::optional<double> PressLead(BotSkill skill) {
  for (const SkillRow& row : SKILLS)
    if (row.skill == skill) return row.lead;
  return std::nullopt;
}

}  // namespace app::autoplay

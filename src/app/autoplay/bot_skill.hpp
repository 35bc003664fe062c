#pragma once
// How well the bot plays: when it raises the shield against a blow it has seen coming.
#include <optional>
#include <string>
#include <string_view>

namespace app::autoplay {

enum class BotSkill { Perfect, Good, Late, Idle };

// "perfect", "good", "late", "idle"; none for anything else.
std::optional<BotSkill> ParseBotSkill(std::string_view name);
const char* BotSkillName(BotSkill skill);

// Seconds before the blow lands at which the bot presses (negative: after it landed); none: never.
//   perfect: 0.35 s, well inside the 0.7 s of a perfect parry;
//   good: 1.0 s, a parry but not a perfect one (at the wind-up when the blow is nearer than that);
//   late: 0.25 s after the blow, so the blow finds the shield down.
std::optional<double> PressLead(BotSkill skill);

}  // namespace app::autoplay

#include "ecs/core/system_table.hpp"

namespace ecs::core {

namespace {

constexpr std::string_view NAMES[SYSTEM_ROW_COUNT] = {
    "IsAvailableSetViewSystem", "GameInitializeSystem",   "InstantiateSystem",        "GameTimerSystem",
    "CameraInitSystem",         "CameraResizeSystem",     "LevelStartSystem",         "TransformTranslateSystem",
    "PlayerInputSystem",        "NavMeshLinkListener",    "NavMeshLinkLerpSystem",    "TriggersDistanceSystem",
    "TriggerActivateSystem",    "NpcStateSystem",         "NpcActionsSystem",         "PlayerActionsSystem",
    "LevelStateSystem",         "DamageRegisterSystem",   "DeathSystem",              "PlayerInputCleanUpSystem",
    "DelayCleanUpSystem",       "LevelEndSystem",         "GamePauseSystem",          "SaveGameSystem",
    "GameStageSystem",          "CleanUpSystem",
};

size_t indexOf(ESystemRow row) { return static_cast<size_t>(static_cast<int>(row) - 1); }

}  // namespace

std::array<SystemTable::Binder, SYSTEM_ROW_COUNT>& SystemTable::rows() {
  static std::array<Binder, SYSTEM_ROW_COUNT> table;
  return table;
}

void SystemTable::Set(ESystemRow row, Binder binder) { rows().at(indexOf(row)) = std::move(binder); }

void SystemTable::BindAll(di::Container& container) {
  for (auto& binder : rows())
    if (binder) binder(container);
}

bool SystemTable::IsSet(ESystemRow row) { return static_cast<bool>(rows().at(indexOf(row))); }

std::string_view SystemTable::NameOf(ESystemRow row) { return NAMES[indexOf(row)]; }

}  // namespace ecs::core

/*
 * Keeps one row per system in a single table shared by the whole program, so the order of
 * registration does not affect the order of binding. Set fills the rows, BindAll later calls their
 * binders from first to last, and OmitRow guards keep a count in the row that BindAll checks.
 */
#include "ecs/core/system_table.hpp"

#include <stdexcept>

namespace ecs::core {

namespace {

// Matched to the enum by position alone, so a new row needs its name at the same place here.
constexpr std::string_view NAMES[SYSTEM_ROW_COUNT] = {
    "IsAvailableSetViewSystem", "GameInitializeSystem",   "InstantiateSystem",        "GameTimerSystem",
    "CameraInitSystem",         "CameraResizeSystem",     "LevelStartSystem",         "TransformTranslateSystem",
    "PlayerInputSystem",        "NavMeshLinkListener",    "NavMeshLinkLerpSystem",    "TriggersDistanceSystem",
    "TriggerActivateSystem",    "NpcStateSystem",         "NpcActionsSystem",         "PlayerActionsSystem",
    "LevelStateSystem",         "DamageRegisterSystem",   "DeathSystem",              "PlayerInputCleanUpSystem",
    "DelayCleanUpSystem",       "LevelEndSystem",         "GamePauseSystem",          "SaveGameSystem",
    "GameStageSystem",          "CleanUpSystem",
};

// Rows count from 1: CleanUpSystem, 26, gives index 25, the last slot.
size_t indexOf(ESystemRow row) { return static_cast<size_t>(static_cast<int>(row) - 1); }

}  // namespace

// A local static is built on first use, so even registration during static initialisation finds a
// ready table.
std::array<SystemTable::Row, SYSTEM_ROW_COUNT>& SystemTable::rows() {
  static std::array<Row, SYSTEM_ROW_COUNT> table;
  return table;
}

void SystemTable::Set(ESystemRow row, const std::string& system, Binder binder) {
  Row& entry = rows().at(indexOf(row));
  if (entry.binder) {
    // The first binder stays; the new one is dropped.
    if (entry.system == system) return;
    throw std::logic_error("[SystemTable] Row " + std::string(NameOf(row)) + " is already set to " + entry.system +
                           "; can't set it to " + system);
  }
  if (!binder) throw std::invalid_argument("[SystemTable] Row " + std::string(NameOf(row)) + " needs a binder");
  entry.system = system;
  entry.binder = std::move(binder);
}

void SystemTable::BindAll(di::Container& container) {
  for (auto& entry : rows())
    if (entry.binder && entry.omitted == 0) entry.binder(container);
}

// A count rather than a flag, so guards on the same row can overlap and the row returns when the
// last one ends.
SystemTable::OmitRow::OmitRow(ESystemRow row) : _row(row) { ++rows().at(indexOf(row)).omitted; }

SystemTable::OmitRow::~OmitRow() { --rows().at(indexOf(_row)).omitted; }

bool SystemTable::IsSet(ESystemRow row) { return static_cast<bool>(rows().at(indexOf(row)).binder); }

std::string_view SystemTable::NameOf(ESystemRow row) { return NAMES[indexOf(row)]; }

}  // namespace ecs::core

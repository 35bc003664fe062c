#pragma once
// The game's systems in their fixed run order. Each library that brings systems puts a binder in
// its rows when its types are registered; the installer binds the filled rows in order.
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace di {
class Container;
}

namespace ecs::core {

enum class ESystemRow : int {
  IsAvailableSetViewSystem = 1,
  GameInitializeSystem,
  InstantiateSystem,
  GameTimerSystem,
  CameraInitSystem,
  CameraResizeSystem,
  LevelStartSystem,
  TransformTranslateSystem,
  PlayerInputSystem,
  NavMeshLinkListener,
  NavMeshLinkLerpSystem,
  TriggersDistanceSystem,
  TriggerActivateSystem,
  NpcStateSystem,
  NpcActionsSystem,
  PlayerActionsSystem,
  LevelStateSystem,
  DamageRegisterSystem,
  DeathSystem,
  PlayerInputCleanUpSystem,
  DelayCleanUpSystem,
  LevelEndSystem,
  GamePauseSystem,
  SaveGameSystem,
  GameStageSystem,
  CleanUpSystem,
};
constexpr int SYSTEM_ROW_COUNT = 26;

class SystemTable {
 public:
  using Binder = std::function<void(di::Container&)>;

  // Fills a row with the binder of the named system. Setting it again to the same system does
  // nothing (register functions may run more than once); another system throws std::logic_error.
  static void Set(ESystemRow row, const std::string& system, Binder binder);
  // Binds every filled row, in row order.
  static void BindAll(di::Container& container);
  static bool IsSet(ESystemRow row);
  static std::string_view NameOf(ESystemRow row);

  // The usual binder: the system to its own type and all its interfaces, single.
  template <class T>
  static void SetSystem(ESystemRow row);

  // While alive, BindAll leaves the row out, so the other systems can be tested without it.
  class OmitRow {
   public:
    explicit OmitRow(ESystemRow row);
    ~OmitRow();
    OmitRow(const OmitRow&) = delete;
    OmitRow& operator=(const OmitRow&) = delete;

   private:
    ESystemRow _row;
  };

 private:
  struct Row {
    std::string system;
    Binder binder;
    int omitted = 0;  // OmitRow guards alive
  };
  static std::array<Row, SYSTEM_ROW_COUNT>& rows();
};

}  // namespace ecs::core

#include "di/container.hpp"
#include "di/type_name.hpp"

template <class T>
void ecs::core::SystemTable::SetSystem(ESystemRow row) {
  Set(row, di::typeName<T>(), [](di::Container& c) { c.bindInterfacesAndSelfTo<T>().asSingle(); });
}

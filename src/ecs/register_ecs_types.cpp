/*
 * Makes this library's types known to the rest of the program: view components go into the
 * engine's registry with the functions that read their fields, systems go into their table rows,
 * and the installer is added by name. registerEcsTypes runs these steps in turn after registering
 * the data types. Nothing is bound to a container here; that happens when the table's BindAll
 * runs.
 */
#include "ecs/register_ecs_types.hpp"

#include "di/installer.hpp"
#include "ecs/core/ecs_installer.hpp"
#include "ecs/core/system_table.hpp"
#include "data/register_data_types.hpp"
#include "ecs/game/systems/game_cycle/clean_up_system.hpp"
#include "ecs/game/systems/game_cycle/delay_clean_up_system.hpp"
#include "ecs/game/systems/game_cycle/game_pause_system.hpp"
#include "ecs/game/systems/game_cycle/game_stage_system.hpp"
#include "ecs/game/systems/game_cycle/game_timer_system.hpp"
#include "ecs/game/systems/instantiate_system.hpp"
#include "ecs/game/systems/is_available_set_view_system.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/views/camera_view.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "ecs/views/nav_mesh_link_view.hpp"
#include "ecs/views/particle_view.hpp"
#include "engine/anim/animation_curve.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/registry.hpp"

namespace ecs {

namespace {

using engine::FieldReader;

// Reads four lists of the same shape, each entry a key with its value.
void readScreenVariables(utils::ScreenVariables& sv, const FieldReader& r) {
  // Sized first: references resolve into these slots once the whole file is built.
  auto points = r.array("points");
  // One resize fixes the slots' addresses. Growing the vector entry by entry could reallocate it
  // and leave the addresses of earlier slots dangling.
  sv._points.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    points[i]("key", sv._points[i].Key);
    points[i].readTransform("value", sv._points[i].Value);
  }
  auto floats = r.array("floats");
  sv._floats.resize(floats.size());
  for (size_t i = 0; i < floats.size(); ++i) {
    floats[i]("key", sv._floats[i].Key);
    floats[i]("value", sv._floats[i].Value);
  }
  auto ints = r.array("ints");
  sv._ints.resize(ints.size());
  for (size_t i = 0; i < ints.size(); ++i) {
    ints[i]("key", sv._ints[i].Key);
    ints[i]("value", sv._ints[i].Value);
  }
  auto materials = r.array("materials");
  sv._materials.resize(materials.size());
  for (size_t i = 0; i < materials.size(); ++i) {
    materials[i]("key", sv._materials[i].Key);
    materials[i].readAsset("value", sv._materials[i].Value);
  }
}

// The readers write straight into the views' fields. The quoted keys must match those in the data,
// so renaming a field is harmless but renaming a key is not.
void registerComponents() {
  auto& reg = engine::ComponentRegistry::instance();
  reg.add<views::LinkableView>("LinkableView");
  reg.add<views::CameraView, views::LinkableView>("CameraView", [](views::CameraView& v, const FieldReader& r) {
    r("defaultResolution", v._defaultResolution);
    r("widthOrHeight", v._widthOrHeight);
  });
  reg.add<views::DistanceTriggerView, views::LinkableView>(
      "DistanceTriggerView", [](views::DistanceTriggerView& v, const FieldReader& r) {
        r.readObjects("unlockable", v._unlockable);
        r.readObjects("lockable", v._lockable);
        r.readComponents("activatedViews", v._activatedViews);
        r("triggerDistance", v._triggerDistance);
      });
  reg.add<views::NavMeshLinkView, views::LinkableView>("NavMeshLinkView",
                                                        [](views::NavMeshLinkView& v, const FieldReader& r) {
                                                          r("duration", v._duration);
                                                          engine::anim::readCurve(r, "path", v._path);
                                                        });
  // Has no reader, since no fields of its own are taken from the data.
  reg.add<views::ParticleView, views::LinkableView>("ParticleView");
  reg.add<utils::ScreenVariables>("ScreenVariables", &readScreenVariables);
}

// The order of these calls doesn't matter, because the row decides the place. Seven of the 26 rows
// are filled here; BindAll passes over a row that is still empty.
void registerSystems() {
  using namespace game::systems;
  using namespace game::systems::game_cycle;
  using core::ESystemRow;
  using core::SystemTable;
  SystemTable::SetSystem<IsAvailableSetViewSystem>(ESystemRow::IsAvailableSetViewSystem);
  SystemTable::SetSystem<InstantiateSystem>(ESystemRow::InstantiateSystem);
  SystemTable::SetSystem<GameTimerSystem>(ESystemRow::GameTimerSystem);
  // Row 21 comes before CleanUpSystem's row 26, so an entity whose delay has passed is marked and
  // destroyed in the same run.
  SystemTable::SetSystem<DelayCleanUpSystem>(ESystemRow::DelayCleanUpSystem);
  // Row 23 must stay ahead of GameStageSystem's row 25, which deletes the stage request that both
  // read.
  SystemTable::SetSystem<GamePauseSystem>(ESystemRow::GamePauseSystem);
  SystemTable::SetSystem<GameStageSystem>(ESystemRow::GameStageSystem);
  SystemTable::SetSystem<CleanUpSystem>(ESystemRow::CleanUpSystem);
}

}  // namespace

void registerEcsTypes() {
  database::registerDataTypes();
  registerComponents();
  // Must happen before BindAll runs, or these systems are left out of the container.
  registerSystems();
  auto& installers = di::InstallerRegistry::instance();
  // The check keeps a repeated call from adding the installer twice; the table rows accept the
  // same system again by themselves.
  if (!installers.has("EcsInstaller")) installers.add<core::EcsInstaller>("EcsInstaller");
}

}  // namespace ecs

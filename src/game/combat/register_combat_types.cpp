/*
 * Makes the combat code reachable by name and by row. Views and scene components go to the
 * component registry with functions that fill their fields from scene data, systems go to the
 * system table, and the signal installer goes to the installer registry. One public function runs
 * these steps after registering the animation and UI types they build on. Everything is written to
 * shared registries, so nothing is returned.
 */
#include "game/combat/register_combat_types.hpp"

#include "di/installer.hpp"
#include "ecs/core/system_table.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/event_list.hpp"
#include "engine/ui/register.hpp"
#include "game/combat/params/common_params_base.hpp"
#include "game/combat/signals/signal_installer.hpp"
#include "game/combat/systems/damage_register_system.hpp"
#include "game/combat/systems/death_system.hpp"
#include "game/combat/input/player_input_clean_up_system.hpp"
#include "game/combat/input/player_input_system.hpp"
#include "game/combat/input/swipe_manager.hpp"
#include "game/combat/input/touchpad_view.hpp"
#include "game/combat/level/level_state_system.hpp"
#include "game/combat/npc/npc_actions_system.hpp"
#include "game/combat/npc/npc_state_system.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_actions_system.hpp"
#include "game/combat/player/player_view.hpp"

namespace game::combat {

namespace {

using engine::FieldReader;
using ecs::views::LinkableView;
using ecs::views::NpcView;
using ecs::views::PlayerView;

// Fills the view's scene fields. The agent, start health and animator are read one by one, and the
// transforms go through a table.
void readPlayerView(PlayerView& v, const FieldReader& r) {
  r.readComponent("_agent", v._agent);
  r("_startHp", v._startHp);
  struct Field {
    const char* key;
    engine::Transform* PlayerView::*slot;
  };
  // Each row pairs a scene key with a pointer to the member it fills, so "_sword" ends up in
  // v._sword. A new transform field needs a row here, or it keeps its null default.
  static constexpr Field TRANSFORMS[] = {
      {"_cameraPivot", &PlayerView::_cameraPivot},     {"_cameraDeath", &PlayerView::_cameraDeath},
      {"_cameraAttack0", &PlayerView::_cameraAttack0}, {"_cameraAttack1", &PlayerView::_cameraAttack1},
      {"_cameraAttack2", &PlayerView::_cameraAttack2}, {"_sword", &PlayerView::_sword},
      {"_shield", &PlayerView::_shield},               {"_shieldTweenFrom", &PlayerView::_shieldTweenFrom},
      {"_shieldTweenTo", &PlayerView::_shieldTweenTo}, {"_shieldIdle", &PlayerView::_shieldIdle},
      {"_shieldAttack", &PlayerView::_shieldAttack},   {"_bloodSpawn", &PlayerView::_bloodSpawn},
      {"_shieldStunFx", &PlayerView::_shieldStunFx},   {"_shieldBlock", &PlayerView::_shieldBlock},
      {"_swordTrail", &PlayerView::_swordTrail},
  };
  // `v.*f.slot` is the member of this particular view that the row points at, passed on for the
  // reader to fill.
  for (const Field& f : TRANSFORMS) r.readTransform(f.key, v.*f.slot);
  r.readComponent("_swordAnimator", v._swordAnimator);
}

void readNpcView(NpcView& v, const FieldReader& r) {
  r.readComponent("_agent", v._agent);
  r.readComponent("_animator", v._animator);
  r("_swingHoldSpeed", v._swingHoldSpeed);
  r("_attackCoolDown", v._attackCoolDown);
  r("_startHp", v._startHp);
  r.readTransform("_swordTrail", v._swordTrail);
  r.readTransform("_attackParticle", v._attackParticle);
  r.readTransform("_bloodParticle", v._bloodParticle);
}

// Registers each type under its TypeName, with a reader where it has fields to load. The strings
// must match those used in scene data, so renaming one breaks the data that refers to it.
void registerComponents() {
  auto& reg = engine::ComponentRegistry::instance();
  reg.add<PlayerView, LinkableView>(PlayerView::TypeName, &readPlayerView);
  reg.add<NpcView, LinkableView>(NpcView::TypeName, &readNpcView);
  // Binds a string to an NpcView method, so data can call it by name; the string has to stay the
  // same even if the method is renamed.
  reg.op<NpcView>("SwingStart", &NpcView::SwingStart);
  reg.op<NpcView>("SwingStartHold", &NpcView::SwingStartHold);
  reg.op<NpcView>("SwingEndHold", &NpcView::SwingEndHold);
  reg.op<NpcView>("OnPlayerHit", &NpcView::OnPlayerHit);
  reg.op<NpcView>("StaggerEnd", &NpcView::StaggerEnd);
  reg.add<TouchpadView>(TouchpadView::TypeName);
  using database::params::impl::CommonParamsBase;
  // Added only when no asset is registered for this type, so an earlier registration with a real
  // reader is kept. The reader here ignores its input, which leaves the asset at its C++ defaults.
  if (!reg.findAsset(typeid(CommonParamsBase)))
    reg.addAsset<CommonParamsBase>(CommonParamsBase::TypeName, [](CommonParamsBase&, const FieldReader&) {});
  reg.add<SwipeManager>(SwipeManager::TypeName, [](SwipeManager& s, const FieldReader& r) {
    r("minSwipeLength", s.minSwipeLength);
    // The swipe listeners are read from scene data straight into the event's entry list.
    engine::ui::readUiEventEntries(r, "onSwipeDetected", s.onSwipeDetected.entries);
  });
}

// Assigns each system type to the row of the same name. The row given in the call, not the
// sequence of these lines, says where the system belongs.
void registerSystems() {
  using namespace ecs::game::systems::combat;
  using ecs::core::ESystemRow;
  using ecs::core::SystemTable;
  SystemTable::SetSystem<PlayerInputSystem>(ESystemRow::PlayerInputSystem);
  SystemTable::SetSystem<NpcStateSystem>(ESystemRow::NpcStateSystem);
  SystemTable::SetSystem<NpcActionsSystem>(ESystemRow::NpcActionsSystem);
  SystemTable::SetSystem<PlayerActionsSystem>(ESystemRow::PlayerActionsSystem);
  SystemTable::SetSystem<LevelStateSystem>(ESystemRow::LevelStateSystem);
  SystemTable::SetSystem<DamageRegisterSystem>(ESystemRow::DamageRegisterSystem);
  SystemTable::SetSystem<DeathSystem>(ESystemRow::DeathSystem);
  SystemTable::SetSystem<PlayerInputCleanUpSystem>(ESystemRow::PlayerInputCleanUpSystem);
}

void registerInstallers() {
  auto& installers = di::InstallerRegistry::instance();
  // The name is checked first because another module may have registered this installer already.
  if (!installers.has(signals::SignalInstaller::TypeName))
    installers.add<signals::SignalInstaller>(signals::SignalInstaller::TypeName);
}

}  // namespace

void registerCombatTypes() {
  // The fighters' templates carry animators and the touchpad is a UI graphic.
  engine::anim::registerAnimTypes();
  engine::ui::registerUiTypes();
  registerComponents();
  registerSystems();
  registerInstallers();
}

}  // namespace game::combat

/*
 * Wires a level scene's container and then starts the level. GameInstaller binds the windows,
 * services and cues together with GameInitializer; GameUiPrefabInstaller gets its canvas and
 * template paths through read, and its install adds the camera, the canvas and the screens to the
 * same container. When the container's initializables run, GameInitializer readies the UI, marks
 * the start on the level entity and switches the touchpad on. registerGameContextTypes must have
 * run before a scene can name either installer.
 */
#include "app/installers/game_installers.hpp"

#include "app/analytics/analytics_service.hpp"
#include "app/installers/resource_substitute.hpp"
#include "di/container.hpp"
#include "ecs/services/pause_service.hpp"
#include "ecs/services/spawn_service.hpp"
#include "orb_utils/vibration/vibration_service.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/cues/fight_sound_cues.hpp"
#include "game/combat/cues/wind_up_cue.hpp"
#include "game/combat/input/touchpad_view_controller.hpp"
#include "game/combat/run/iui_initializable.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "game/screens/focus/focus.hpp"
#include "game/screens/focus_pause/focus_loss_pause.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "game/screens/menus/menus.hpp"
#include "game/screens/armory/armory_bindings.hpp"
#include "game/screens/settings/settings_bindings.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace runtime::installers {

using namespace runtime::game::ui::windows;
using ecs::game::components::EventLevelStartComponent;
using ecs::game::components::LevelStateComponent;

void GameInstaller::install(di::Container& c) {
  c.bindInterfacesAndSelfTo<ConsentWindow>().asSingle();
  c.bindInterfacesAndSelfTo<InGameMenuWindow>().asSingle();
  c.bindInterfacesAndSelfTo<GameHudWindow>().asSingle();
  c.bindInterfacesAndSelfTo<GameOverWindow>().asSingle();
  c.bindInterfacesAndSelfTo<LevelCompleteWindow>().asSingle();
  c.bindInterfacesAndSelfTo<StartToPlayWindow>().asSingle();
  c.bindInterfacesAndSelfTo<InGameButtonsWindow>().asSingle();
  c.bindInterfacesTo<ecs::services::SpawnService>().asSingle();
  c.bindInterfacesTo<ecs::services::PauseService>().asSingle();
  ResourceSubstitute::BindFromSubstitute<services::analytics::IAnalyticsService,
                                         services::analytics::impl::AnalyticsService>(c)
      .asSingle();
  c.bindInterfacesAndSelfTo<orb_utils::vibration::impl::VibrationService>().asSingle();
  runtime::game::settings::BindSettingsWindow(c);
  c.bindInterfacesTo<runtime::game::ui::FocusLossPause>().asSingle();
  c.bindInterfacesTo<::game::combat::cues::WindUpCue>().asSingle();
  c.bindInterfacesAndSelfTo<::game::combat::cues::FightSoundCues>().asSingle();
  runtime::game::armory::BindKnightLooks(c);
  // The late order matters because initialize looks up the level-state entity, which has to exist
  // by then.
  c.bindInterfacesAndSelfTo<GameInitializer>().asSingle().withExecutionOrder(INITIALIZER_ORDER);
}

void GameUiPrefabInstaller::read(const engine::FieldReader& r) {
  // The canvas is the one field without a default: it starts null, and install throws if it is
  // still null. The paths below start from the templates set in the header.
  r.readTransform("canvas", _canvas);
  r("inGameMenu", _inGameMenu);
  r("focus", _focus);
  r("consent", _consent);
  r("touchpad", _touchpad);
  r("gameOver", _gameOver);
  r("levelComplete", _levelComplete);
  r("inGameButtons", _inGameButtons);
  r("startToPlay", _startToPlay);
  r("settings", _settings);
}

void GameUiPrefabInstaller::install(di::Container& c) {
  using simple_ui::UiBindExtensions::BindUiView;
  // Checked before anything is bound, since the camera search and each screen below need the
  // canvas.
  if (!_canvas) throw std::runtime_error("[GameUiPrefabInstaller] No canvas is set");
  // The canvas's camera goes to the scene root and serves as the level's GameCamera.
  for (size_t i = 0; i < _canvas->childCount(); ++i) {
    engine::Transform* child = _canvas->child(i);
    // Only direct children of the canvas are looked at, so a camera nested deeper is not found and
    // no GameCamera gets bound here.
    if (child->object().name() != CAMERA_NAME) continue;
    if (auto* camera = child->object().getComponent<engine::Camera>()) {
      // Clears depth but not colour, so what was drawn before this camera stays visible behind it.
      camera->clearFlags = engine::ClearFlags::DepthOnly;
      camera->orthographic = false;
      child->setParent(nullptr, true);
      // Bound under an id, so whoever wants this camera has to ask for ECameraType::GameCamera and
      // can't mix it up with the project's.
      c.bindInstance(*camera).withId(ECameraType::GameCamera).nonLazy();
    }
    // Ends the search at the first child of that name, even one without a camera. Going on would
    // also be wrong after a move: the child has left the canvas, so the indices of those behind it
    // have shifted.
    break;
  }
  c.bindInstance(*_canvas).nonLazy();
  // Made with the container, in this order; the windows then put the open one on top.
  const auto none = std::function<void(engine::Object&)>();
  BindUiView<InGameMenuController, InGameMenuView>(c, _inGameMenu, _canvas, none, false);
  runtime::game::settings::BindSettingsView(c, _settings, _canvas);
  BindUiView<FocusViewController, FocusView>(c, _focus, _canvas, none, false);
  BindUiView<ConsentPopUpViewController, ConsentPopUpTarget>(c, _consent, _canvas, none, false);
  BindUiView<::game::combat::TouchpadViewController, ::game::combat::TouchpadView>(c, _touchpad, _canvas, none, false);
  BindUiView<GameOverController, GameOverView>(c, _gameOver, _canvas, none, false);
  BindUiView<LevelCompleteController, LevelCompleteView>(c, _levelComplete, _canvas, none, false);
  BindUiView<InGameButtonsController, InGameButtonsView>(c, _inGameButtons, _canvas, none, false);
  BindUiView<StartToPlayController, StartToPlayView>(c, _startToPlay, _canvas, none, false);
}

// The order counts: the UI is set up before the level start is marked, so it is ready when the
// start is acted on, and touches are let in last.
void GameInitializer::initialize() {
  for (auto& ui : _container->resolveAll<::game::combat::IUiInitializable>()) ui->Initialize();
  entities::Entity level = ecs::utils::EcsExtensions::GetEntity<LevelStateComponent>(*_world);
  // A missing level entity is logged, not thrown, so the rest of the scene still comes up. In the
  // other branch get is called for its effect on the entity, the start mark, and its result is
  // dropped.
  if (level.isNull())
    engine::log::error("[GameInitializer] The level has no level-state entity to start");
  else
    level.get<EventLevelStartComponent>();
  // Reached after the error as well, so the touchpad is switched on even when no start was marked.
  _touchpad->SetActive(true);
}

void registerGameContextTypes() {
  auto& installers = di::InstallerRegistry::instance();
  // One name stands for both: the two installers are added together, so finding the first means a
  // repeated call has nothing left to do.
  if (installers.has(GameInstaller::TypeName)) return;
  installers.add<GameInstaller>(GameInstaller::TypeName);
  installers.add<GameUiPrefabInstaller>(GameUiPrefabInstaller::TypeName);
}

}  // namespace runtime::installers

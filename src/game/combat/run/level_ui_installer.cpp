/*
 * Binds the touchpad and the initializer that starts the level. At initialization the UI
 * controllers are set up first, then the level entity is marked, and finally the touchpad is
 * switched on, so input begins only after the UI is ready.
 */
#include "game/combat/run/level_ui_installer.hpp"

#include "di/container.hpp"
#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "game/combat/input/touchpad_view_controller.hpp"
#include "game/combat/run/iui_initializable.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace game::combat {

using namespace ecs::game::components;

void LevelUiInstaller::read(const engine::FieldReader& r) {
  r.readTransform("canvas", _canvas);
  r("touchpad", _touchpad);
}

void LevelUiInstaller::install(di::Container& c) {
  if (!_canvas) engine::log::warning("[LevelUiInstaller] No canvas is set; the touchpad goes to the scene root");
  simple_ui::UiBindExtensions::BindUiView<TouchpadViewController, TouchpadView>(c, _touchpad, _canvas, nullptr, true);
  c.bindInterfacesAndSelfTo<LevelInitializer>().asSingle().withExecutionOrder(INITIALIZER_ORDER);
}

void LevelInitializer::initialize() {
  for (auto& ui : _container->resolveAll<IUiInitializable>()) ui->Initialize();
  // The level-state entity must already exist here, which is why the initializer is bound with a
  // late execution order.
  entities::Entity level = ecs::utils::EcsExtensions::GetEntity<LevelStateComponent>(*_world);
  if (level.isNull())
    engine::log::error("[LevelInitializer] The level has no level-state entity to start");
  else
    level.get<EventLevelStartComponent>();
  _touchpad->SetActive(true);
}

}  // namespace game::combat

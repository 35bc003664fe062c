#include "app/scene_loading/scene_flow_installer.hpp"

#include "app/installers/game_installers.hpp"
#include "app/installers/menu_installers.hpp"
#include "app/scene_loading/scene_loading_manager.hpp"
#include "di/container.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/object.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "game/screens/register_screen_types.hpp"
#include "game/screens/settings/settings_bindings.hpp"
#include "simple_ui/register.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace game::scene_loading {

namespace {
// The project layer's canvas goes with the project context.
class ProjectCanvas : public di::IDisposable {
 public:
  explicit ProjectCanvas(engine::Object* canvas) : _canvas(canvas) {}
  void dispose() override {
    if (engine::Object* o = _canvas.get()) o->destroy();
  }
  engine::Object* get() const { return _canvas.get(); }

 private:
  engine::WeakRef<engine::Object> _canvas;
};
}  // namespace

void SceneFlowInstaller::install(di::Container& c) {
  using namespace runtime::game::ui::windows;
  simple_ui::SimpleUiInstaller(simple_ui::EWindowLayer::Project).install(c);
  engine::Object* canvas = engine::instantiate(CANVAS_TEMPLATE);
  canvas->setName("ProjectCanvas");
  canvas->dontDestroyOnLoad();
  c.bind<di::IDisposable>().fromInstance(std::make_shared<ProjectCanvas>(canvas));
  simple_ui::UiBindExtensions::BindUiView<BlackScreenViewController, BlackScreenView>(c, BLACK_SCREEN_TEMPLATE,
                                                                                       &canvas->transform(), false);
  c.bindInterfacesAndSelfTo<BlackScreenWindow>().asSingle();
  c.bindInterfacesAndSelfTo<SceneLoadingManager>().asSingle();
  runtime::game::settings::BindGameSettings(c);  // the player's settings, for the whole run
}

void registerSceneFlowTypes() {
  simple_ui::registerSimpleUiTypes();
  runtime::game::ui::registerScreenTypes();
  runtime::installers::registerGameContextTypes();
  runtime::installers::registerMenuContextTypes();
  auto& installers = di::InstallerRegistry::instance();
  if (!installers.has(SceneFlowInstaller::TypeName)) installers.add<SceneFlowInstaller>(SceneFlowInstaller::TypeName);
}

}  // namespace game::scene_loading

// The contexts of a run as the game composes them: what each binds (and how), replacements
// registered before they install, the cameras, and a context that can't start.
#include <gtest/gtest.h>

#include <typeindex>

#include "app/analytics/analytics_service.hpp"
#include "app/installers/game_installers.hpp"
#include "app/installers/menu_installers.hpp"
#include "app/installers/project_installers.hpp"
#include "app/installers/resource_substitute.hpp"
#include "data/audio/audio_base.hpp"
#include "data/fx_base.hpp"
#include "data/prefabs_base.hpp"
#include "di/signal_bus.hpp"
#include "ecs/save/game_state.hpp"
#include "ecs/services/pause_service.hpp"
#include "ecs/services/spawn_service.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/params/common_params_base.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/end_screens/end_screens.hpp"
#include "game/screens/hud/in_game_buttons.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "game/screens/menus/menus.hpp"
#include "level_screens_fixture.hpp"
#include "orb_utils/audio/orb_audio_initializer.hpp"
#include "orb_utils/vibration/vibration_service.hpp"
#include "persistence/preferences/ipreference_store.hpp"
#include "persistence/services/game_data_manager.hpp"
#include "persistence/services/game_state_service.hpp"
#include "persistence/services/player_settings_service.hpp"
#include "persistence/services/storage_executors.hpp"

namespace screens_test {
namespace {

using runtime::installers::ResourceSubstitute;
using namespace runtime::game::ui::windows;
using GameState = runtime::services::game_state::data::GameState;
using ISceneLoadingManager = game::scene_loading::ISceneLoadingManager;

// Walks through the project, splash, menu and game contexts in the order a player reaches them,
// and hands each container to the test's own check.
class CompositionTest : public LevelScreensTest {
 protected:
  // The requested scene is reached through a static call and outlives the engine. Left set, it
  // would send the splash of a later test to the menu instead of the saved level.
  void TearDown() override {
    SplashScreenViewController::RequestedScene().clear();
    LevelScreensTest::TearDown();
  }
  // Splash (asking for the menu), menu, then Level_01 through the loading chain; each context is
  // looked at while its scene is loaded.
  template <class F>
  void EachContext(F&& look) {
    // The request has to be in place before the splash scene loads, since the splash acts on it by
    // itself.
    SplashScreenViewController::RequestedScene() = "MainMenu";
    _engine->scenes().loadScene("SplashScene");
    look("project", di::ProjectContext::current()->container());
    look("splash", di::SceneContext::find("[SPLASH CONTEXT]")->context()->container());
    // The splash's container is read before this wait; once the change is done the splash context
    // may be gone and the menu context can be found.
    ASSERT_TRUE(FinishChange());
    look("menu", di::SceneContext::find("[MENU CONTEXT]")->context()->container());
    Manager()->LoadScene("Level_01");
    ASSERT_TRUE(FinishChange());
    look("game", di::SceneContext::find("[GAME CONTEXT]")->context()->container());
  }
};

// One row of the table: a type that must be bound in the named context, with the scope and
// eagerness its binding must have.
struct Expected {
  const char* context;
  std::type_index type;  // a contract, or the concrete type bound
  const char* name;
  di::Scope scope;
  bool eager;
};

// The type's spelling becomes the name shown in a failure, and the scope is pasted behind
// di::Scope::, so a row says just Single or Transient.
#define ROW(ctx, T, scope, eager) Expected{ctx, typeid(T), #T, di::Scope::scope, eager}

// Compares each container's bindings with a table. A binding in the container that has no row here
// goes unnoticed, so a new one needs its own row to be covered.
TEST_F(CompositionTest, EachContextBindsItsListOnceWithItsScope) {
  using namespace runtime::services;
  // A type may stand under more than one context, as ConsentWindow does for menu and game; each
  // row is checked only against the container of its own context.
  const std::vector<Expected> table = {
      ROW("project", di::SignalBus, Single, false),
      ROW("project", orb_utils::dao::IDao<common_player_data::data::CommonPlayerData>, Transient, false),
      ROW("project", common_player_data::ICommonPlayerDataService<common_player_data::data::CommonPlayerData>, Single, false),
      ROW("project", orb_utils::dao::IDao<GameState>, Transient, false),
      ROW("project", orb_utils::dao::StorageExecutors, Single, true),
      ROW("project", ISceneLoadingManager, Single, false),
      ROW("project", game_state::IGameStateService<GameState>, Single, true),
      ROW("project", player_settings::IPlayerSettingsService, Single, false),
      ROW("project", orb_utils::preferences::IPreferenceStore, Single, false),
      ROW("project", orb_utils::orb_audio::OrbAudioInitializer, Single, true),
      ROW("project", orb_utils::dao::IDao<player_settings::PlayerSettings>, Transient, false),
      ROW("project", game_data::IGameDataManager, Single, false),
      ROW("project", BlackScreenWindow, Single, false),
      ROW("project", database::objects::IPrefabsBase, Single, false),
      ROW("project", database::audio::IAudioBase, Single, false),
      ROW("project", database::fx::IFxBase, Single, false),
      ROW("project", database::params::ICommonParamsBase, Single, false),
      ROW("project", runtime::installers::IGameConfig, Single, false),
      ROW("splash", SplashScreenWindow, Single, false),
      ROW("splash", runtime::installers::SplashInitializer, Single, false),
      ROW("menu", runtime::installers::MenuInitializer, Single, false),
      ROW("menu", MainMenuWindow, Single, false),
      ROW("menu", ConsentWindow, Single, false),
      ROW("game", ConsentWindow, Single, false),
      ROW("game", InGameMenuWindow, Single, false),
      ROW("game", GameHudWindow, Single, false),
      ROW("game", GameOverWindow, Single, false),
      ROW("game", LevelCompleteWindow, Single, false),
      ROW("game", StartToPlayWindow, Single, false),
      ROW("game", InGameButtonsWindow, Single, false),
      ROW("game", ecs::services::SpawnService, Single, false),
      ROW("game", ecs::services::IPauseService, Single, false),
      ROW("game", analytics::IAnalyticsService, Single, false),
      ROW("game", orb_utils::vibration::IVibrationService, Single, false),
      ROW("game", orb_utils::vibration::impl::VibrationService, Single, false),
      ROW("game", runtime::installers::GameInitializer, Single, false),
  };
  // Counts the rows actually checked. Without it, a context name that matches no call of the
  // lambda would leave its rows untested and the test green.
  int looked = 0;
  EachContext([&](const std::string& context, di::Container& c) {
    for (const Expected& e : table) {
      if (context != e.context) continue;
      SCOPED_TRACE(context + ": " + e.name);
      ++looked;
      std::vector<const di::Binding*> found;
      for (const auto& b : c.bindings()) {
        // A row may name the concrete type or one of the contracts. A binding that matches both
        // ways is still counted once, because the match is gathered into one flag before it is
        // added.
        bool match = b->concrete == e.type;
        for (const auto& contract : b->contracts) match = match || contract.first == e.type;
        if (match) found.push_back(b.get());
      }
      // Zero means the binding is missing, two or more that it was made twice. A failure here
      // leaves only the lambda, so the other contexts are still looked at.
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0]->scope, e.scope);
      EXPECT_EQ(found[0]->eager, e.eager);
    }
  });
  EXPECT_EQ(looked, static_cast<int>(table.size()));  // every context was reached
  EXPECT_EQ(Errors(), 0u);
}

// Stands in for the scene loading manager; asked loads are only noted.
class NotingManager final : public ISceneLoadingManager {
 public:
  using Interfaces = di::Interfaces<ISceneLoadingManager>;
  const std::string& CurrentScene() const override { return _scene; }
  void LoadScene(app::EScene) override { ++asked; }
  void LoadScene(const std::string&) override { ++asked; }
  void ReloadScene() override { ++asked; }
  bool IsLoading() const override { return false; }
  int asked = 0;

 private:
  std::string _scene;
};

// Covers both kinds of replacement, a type and a ready instance, and the errors of the registry.
// The entries are made before the splash loads because the project context reads them while it
// installs.
TEST_F(CompositionTest, AReplacementTypeIsBoundInsteadAndTheRegistryRefusesMisuse) {
  ResourceSubstitute::AddSubstitute<ISceneLoadingManager, NotingManager>();
  // A second Add for the same contract is an error, so that one replacement can't silently
  // displace another; ReplaceSubstitute is the call for doing that on purpose.
  EXPECT_THROW((ResourceSubstitute::AddSubstitute<ISceneLoadingManager, NotingManager>()), std::logic_error);
  ResourceSubstitute::ReplaceSubstitute<ISceneLoadingManager, NotingManager>();  // overwriting is allowed
  auto config = std::make_shared<runtime::installers::GameConfig>();
  ResourceSubstitute::AddSubstitute<runtime::installers::IGameConfig>(config);
  _engine->scenes().loadScene("SplashScene");
  // Comparing the raw pointers shows that the registered object itself is handed out, not a copy
  // or a fresh GameConfig.
  EXPECT_EQ(Project().container().resolve<runtime::installers::IGameConfig>().get(), config.get());
  auto manager = std::dynamic_pointer_cast<NotingManager>(Project().container().resolve<ISceneLoadingManager>());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->asked, 1);  // the splash asked the replacement for the saved level
  // The shipped manager must not be bound next to its replacement, or code asking for the concrete
  // type would get a second manager.
  EXPECT_FALSE(Project().container().hasOwnBinding<game::scene_loading::SceneLoadingManager>());

  // An instance that is no contract's type is refused; removing reports whether anything went.
  EXPECT_THROW(ResourceSubstitute::AddSubstitute<ISceneLoadingManager>(std::make_shared<RecordingAnalytics>()),
               std::invalid_argument);
  // The first removal finds the entry and answers true; the second finds nothing and answers false
  // without throwing.
  EXPECT_TRUE(ResourceSubstitute::RemoveSubstitute<ISceneLoadingManager>());
  EXPECT_FALSE(ResourceSubstitute::RemoveSubstitute<ISceneLoadingManager>());
}

// Checks draw order and clearing of the layers. The splash is visited too, but no branch handles
// it, so nothing is checked there.
TEST_F(CompositionTest, TheCamerasOfTheThreeLayers) {
  EachContext([&](const std::string& context, di::Container& c) {
    SCOPED_TRACE(context);
    if (context == "project") {
      engine::Object* canvas = _engine->scenes().find("ProjectCanvas");
      ASSERT_NE(canvas, nullptr);
      // The camera is looked up on the canvas's first child, so a change in the order of the
      // children breaks this lookup.
      engine::Camera* camera = canvas->transform().child(0)->object().getComponent<engine::Camera>();
      ASSERT_NE(camera, nullptr);
      // The project layer's depth of 10 lies above the menu's 0, and clearing depth only keeps the
      // picture already drawn beneath it.
      EXPECT_EQ(camera->depth, 10.f);
      EXPECT_EQ(camera->clearFlags, engine::ClearFlags::DepthOnly);
    } else if (context == "menu") {
      engine::Object* camera = _engine->scenes().find(runtime::installers::MenuUiPrefabInstaller::CAMERA_NAME);
      ASSERT_NE(camera, nullptr);
      EXPECT_EQ(camera->getComponent<engine::Camera>()->depth, 0.f);
    } else if (context == "game") {
      // The camera is bound under an id, so it must be resolved with that same id.
      auto camera = c.resolve<engine::Camera>(runtime::installers::ECameraType::GameCamera);
      EXPECT_EQ(camera->object().transform().parent(), nullptr);  // detached from its canvas
      EXPECT_EQ(camera->clearFlags, engine::ClearFlags::DepthOnly);
      EXPECT_FALSE(camera->orthographic);
    }
  });
}

// A contract that no installer binds, which makes it a dependency that can't be met.
class IUnboundForTest {
 public:
  virtual ~IUnboundForTest() = default;
};
// Takes the manager's place but asks for the unbound contract in its constructor. The Inject list
// tells the container to resolve that first, so building this type must fail.
class NeedsUnbound final : public ISceneLoadingManager {
 public:
  using Interfaces = di::Interfaces<ISceneLoadingManager>;
  using Inject = di::Inject<IUnboundForTest>;
  explicit NeedsUnbound(std::shared_ptr<IUnboundForTest>) {}
  const std::string& CurrentScene() const override { return _scene; }
  void LoadScene(app::EScene) override {}
  void LoadScene(const std::string&) override {}
  void ReloadScene() override {}
  bool IsLoading() const override { return false; }

 private:
  std::string _scene;
};

// The failure has to come out of loadScene as an exception that names the type, so that whoever
// reads the message knows which binding to add.
TEST_F(CompositionTest, AContextThatCannotStartNamesTheMissingBinding) {
  ResourceSubstitute::AddSubstitute<ISceneLoadingManager, NeedsUnbound>();
  try {
    _engine->scenes().loadScene("SplashScene");
    // Reached only if the load did not throw; FAIL records the error and returns from the test.
    FAIL() << "the splash started without its scene loading manager";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("IUnboundForTest"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace screens_test

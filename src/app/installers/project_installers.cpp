/*
 * Builds the bindings that last for the whole run: storage for the player's records, the services
 * over it, scene loading, the data assets and a canvas that survives scene changes.
 * ProjectInstaller settles on one data directory and hands it to the DAO factories. Several
 * services and the assets are bound through ResourceSubstitute, so a replacement has to be
 * registered before install runs. ProjectPrefabsInstaller loads its assets during install, so
 * their types must be known by then; registerProjectContextTypes registers them along with the
 * installers.
 */
#include "app/installers/project_installers.hpp"

#include "app/installers/resource_substitute.hpp"
#include "app/scene_loading/scene_loading_manager.hpp"
#include "game/screens/settings/settings_bindings.hpp"
#include "data/audio/audio_base.hpp"
#include "data/fx_base.hpp"
#include "data/prefabs_base.hpp"
#include "data/register_data_types.hpp"
#include "di/container.hpp"
#include "di/signal_bus.hpp"
#include "ecs/save/game_state.hpp"
#include "ecs/save/resume_gate.hpp"
#include "engine/core/app.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/params/common_params_base.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "orb_utils/audio/orb_audio_initializer.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "persistence/services/game_data_manager.hpp"
#include "persistence/services/game_state_service.hpp"
#include "persistence/services/player_settings_service.hpp"
#include "persistence/services/storage_executors.hpp"
#include "reactive/dispatcher.hpp"
#include "services/analytics/game_analytics.hpp"
#include "services/analytics/social_sdk.hpp"
#include "simple_ui/ui_bind_extensions.hpp"

namespace runtime::installers {

using orb_utils::dao::IDao;
using orb_utils::dao::LocalStorageDao;
using services::common_player_data::data::CommonPlayerData;
using services::game_state::data::GameState;
using services::player_settings::PlayerSettings;

void CommonPlayerDataInstaller::InstallServices(di::Container& c, const std::filesystem::path& dataDirectory) {
  using services::common_player_data::ICommonPlayerDataService;
  using services::common_player_data::impl::CommonPlayerDataService;
  // The factory can run after this function has returned, so it captures the path by value; a
  // captured reference would dangle.
  c.bind<IDao<CommonPlayerData>>()
      .fromMethod([dataDirectory](di::Container&) -> std::shared_ptr<IDao<CommonPlayerData>> {
        return std::make_shared<LocalStorageDao<CommonPlayerData>>("commonPlayerData", dataDirectory);
      })
      .asTransient();
  // The scope is set on whichever type was chosen, so a replacement service is a single too.
  ResourceSubstitute::BindSubstituteInterfacesTo<ICommonPlayerDataService<CommonPlayerData>, CommonPlayerDataService>(c)
      .asSingle();
}

void ProjectInstaller::install(di::Container& c) {
  using services::game_data::impl::GameDataManager;
  using services::game_state::IGameStateService;
  using services::game_state::impl::GameStateService;
  using services::player_settings::IPlayerSettingsService;
  using services::player_settings::impl::PlayerSettingsService;
  // A directory given to the constructor wins over the application's own path. It is settled once
  // here, so the three kinds of record end up in the same place.
  const std::filesystem::path directory = _dataDirectory ? *_dataDirectory : engine::Application::persistentDataPath();
  rx::FrameDispatcher::instance();
  // SceneLoadingManager, among others, takes the bus in its constructor, so the bus has to be
  // bound before any such type is resolved.
  di::installSignalBus(c);
  CommonPlayerDataInstaller::InstallServices(c, directory);
  ::services::analytics::SocialSdk::Initialize();
  ::services::analytics::GameAnalytics::Instance().Initialize();
  // The snapshot's writes run on the executors; one of each kind for the whole run.
  c.bindInterfacesAndSelfTo<orb_utils::dao::StorageExecutors>().asSingle().nonLazy();
  // The executors are resolved from the container when a DAO is made. The DAO binding is transient
  // but the executors are a single, so every game state DAO made here shares the same ones.
  c.bind<IDao<GameState>>()
      .fromMethod([directory](di::Container& in) -> std::shared_ptr<IDao<GameState>> {
        return orb_utils::dao::MakeThreadedDao<GameState>(in.resolve<orb_utils::dao::StorageExecutors>(), "gameState",
                                                          directory);
      })
      .asTransient();
  ResourceSubstitute::BindSubstituteInterfacesTo<::game::scene_loading::ISceneLoadingManager,
                                                 ::game::scene_loading::SceneLoadingManager>(c)
      .asSingle();
  // Loads the snapshot when the project context starts.
  ResourceSubstitute::BindSubstituteInterfacesTo<IGameStateService<GameState>, GameStateService<GameState>>(c)
      .asSingle()
      .nonLazy();
  ResourceSubstitute::BindSubstituteInterfacesTo<IPlayerSettingsService, PlayerSettingsService>(c).asSingle();
  c.bindInterfacesTo<orb_utils::orb_audio::OrbAudioInitializer>().asSingle().nonLazy();
  // Unlike the game state, the settings use LocalStorageDao directly, without the storage
  // executors.
  c.bind<IDao<PlayerSettings>>()
      .fromMethod([directory](di::Container&) -> std::shared_ptr<IDao<PlayerSettings>> {
        return std::make_shared<LocalStorageDao<PlayerSettings>>("playerSettings", directory);
      })
      .asTransient();
  c.bindInterfacesAndSelfTo<GameDataManager<GameState>>().asSingle();
  c.bind<ecs::save::ResumeGate>().asSingle();  // the splash's resume answer, for the level it loads
  c.bindInterfacesAndSelfTo<game::ui::windows::BlackScreenWindow>().asSingle();
  runtime::game::settings::BindGameSettings(c);  // the player's settings, for the whole run
  runtime::game::settings::BindThemeMusic(c);
}

void ProjectPrefabsInstaller::read(const engine::FieldReader& r) {
  r("prefabs", _prefabs);
  r("audio", _audio);
  r("fxs", _fxs);
  r("commonParams", _commonParams);
  r("gameConfig", _gameConfig);
}

namespace {
// Loads the asset during install and binds it under the contract alone. The load happens even when
// a replacement instance is registered and then takes the asset's place.
template <class TContract, class TAsset>
void bindAsset(di::Container& c, const std::string& path) {
  std::shared_ptr<TAsset> asset = engine::assets().load<TAsset>(path);
  auto binding = c.bind<TContract>();
  // The cast moves the pointer to the TContract part, which need not sit at the start of the
  // asset: GameConfig derives from engine::Asset first and from IGameConfig second.
  ResourceSubstitute::FromSubstitute<TContract>(binding, std::static_pointer_cast<TContract>(asset));
  binding.asSingle();
}
}  // namespace

// Only replacement instances count for these contracts. A replacement type registered for one of
// them has no effect, because FromSubstitute looks at instances alone.
void ProjectPrefabsInstaller::install(di::Container& c) {
  bindAsset<database::objects::IPrefabsBase, database::objects::impl::PrefabsBase>(c, _prefabs);
  bindAsset<database::audio::IAudioBase, database::audio::AudioBase>(c, _audio);
  bindAsset<database::fx::IFxBase, database::fx::impl::FxBase>(c, _fxs);
  bindAsset<database::params::ICommonParamsBase, database::params::impl::CommonParamsBase>(c, _commonParams);
  bindAsset<IGameConfig, GameConfig>(c, _gameConfig);
}

namespace {
// The project layer's canvas goes with the project context.
class ProjectCanvas : public di::IDisposable {
 public:
  explicit ProjectCanvas(engine::Object* canvas) : _canvas(canvas) {}
  void dispose() override {
    if (engine::Object* o = _canvas.get()) o->destroy();
  }

 private:
  // Held weakly because the canvas may be destroyed before the context is disposed; get() then
  // gives null and dispose does nothing.
  engine::WeakRef<engine::Object> _canvas;
};

// Returns the first camera found on a direct child. The root's own camera and deeper ones are not
// considered, and null means there is none.
engine::Camera* cameraUnder(engine::Transform& root) {
  for (size_t i = 0; i < root.childCount(); ++i)
    if (auto* camera = root.child(i)->object().getComponent<engine::Camera>()) return camera;
  return nullptr;
}
}  // namespace

void ProjectUiPrefabInstaller::read(const engine::FieldReader& r) {
  r("canvas", _canvas);
  r("blackScreen", _blackScreen);
}

void ProjectUiPrefabInstaller::install(di::Container& c) {
  using namespace game::ui::windows;
  engine::Object* canvas = c.instantiatePrefab(_canvas);
  if (!canvas) throw std::runtime_error("[ProjectUiPrefabInstaller] No canvas made from " + _canvas);
  canvas->setName("ProjectCanvas");
  // The black screen lives under this canvas and has to stay up while SceneLoadingManager unloads
  // one scene and loads the next.
  canvas->dontDestroyOnLoad();
  // Scene changes no longer remove the canvas, so the context is given a disposable that destroys
  // it.
  c.bind<di::IDisposable>().fromInstance(std::make_shared<ProjectCanvas>(canvas));
  // Drawn over every scene's own cameras, keeping what they drew.
  if (engine::Camera* camera = cameraUnder(canvas->transform())) {
    // The depth is 10 here, against the 0 that MenuUiPrefabInstaller gives the menu's camera, so
    // this one draws later. A scene camera set above 10 would break that order.
    camera->depth = CAMERA_DEPTH;
    camera->clearFlags = engine::ClearFlags::DepthOnly;
  }
  simple_ui::UiBindExtensions::BindUiView<BlackScreenViewController, BlackScreenView>(c, _blackScreen,
                                                                                       &canvas->transform(), false);
}

void registerProjectContextTypes() {
  auto& installers = di::InstallerRegistry::instance();
  // One name stands for all three, as they are added together; keep new project installers inside
  // this block.
  if (!installers.has(ProjectInstaller::TypeName)) {
    installers.add<ProjectInstaller>(ProjectInstaller::TypeName);
    installers.add<ProjectPrefabsInstaller>(ProjectPrefabsInstaller::TypeName);
    installers.add<ProjectUiPrefabInstaller>(ProjectUiPrefabInstaller::TypeName);
  }
  // These two calls sit outside the test above and run each time, so both functions have to
  // tolerate being called again.
  database::registerDataTypes();
  database::audio::registerAudioBaseType();
  auto& reg = engine::ComponentRegistry::instance();
  // Asset types live in a different registry from the installers, hence a test of their own. The
  // reader is empty because GameConfig has no fields to fill.
  if (!reg.findAsset(typeid(GameConfig)))
    reg.addAsset<GameConfig>(GameConfig::TypeName, [](GameConfig&, const engine::FieldReader&) {});
}

}  // namespace runtime::installers

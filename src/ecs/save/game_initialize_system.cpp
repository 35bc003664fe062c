#include "ecs/save/game_initialize_system.hpp"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecs/game/components/components.hpp"
#include "ecs/save/level_scene.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "engine/core/log.hpp"

namespace ecs::game::systems {

using namespace components;

namespace {
constexpr const char* kTag = "[GameInitializeSystem] ";
}

void GameInitializeSystem::init() {
  _restored = false;
  _world->create().get<GameStageComponent>().Value = EGameStage::Start;
  utils::GameExtensions::CreateEcsEntities(*_world);
  if (!HasSnapshotOfThisLevel()) return;
  std::string misfit;
  _restored = Restore(_gameState->GetData(), misfit);
  // After the walk over the records: refusing drops the record they live in.
  if (!_restored) _gameState->Refuse("does not fit the scene (" + misfit + ")");
}

bool GameInitializeSystem::HasSnapshotOfThisLevel() {
  const GameState& state = _gameState->GetData();
  if (state.SaveState.empty()) return false;
  const std::string scene = save::LevelSceneName(_screenVariables);
  if (!state.Scene || *state.Scene != scene) {
    engine::log::info(std::string(kTag) + "The snapshot was taken in " +
                      (state.Scene ? "\"" + *state.Scene + "\"" : "an unnamed scene") + ", not in \"" + scene +
                      "\"; building the level from the scene");
    return false;
  }
  return true;
}

bool GameInitializeSystem::Restore(const GameState& state, std::string& misfit) {
  // The scene's own entities carry what the snapshot does not: the input and level-state entities,
  // the kinds of the fighters and triggers, and the links to the scene's views. Identifiers are
  // handed out in the same order for the same scene, so each record finds its entity by identifier.
  std::unordered_map<utils::Uid, entities::Entity> byUid;
  auto built = _world->filter<entities::Inc<UIdComponent>>();
  for (size_t i = 0, n = built.count(); i < n; ++i) byUid.emplace(built.get<UIdComponent>(i).Value, built.entity(i));

  std::vector<entities::Entity> targets;
  targets.reserve(state.SaveState.size());
  std::unordered_set<utils::Uid> seen;
  auto mismatch = [&](const std::string& why) {
    engine::log::warning(std::string(kTag) + "The snapshot does not fit the scene (" + why +
                         "); building the level from the scene");
    misfit = why;
    return false;
  };
  for (const auto& record : state.SaveState) {
    if (!record.Uid) return mismatch("a record without an identifier");
    const std::string id = record.Uid->ToString();
    auto it = byUid.find(*record.Uid);
    if (it == byUid.end()) return mismatch("no entity with " + id);
    if (!seen.insert(*record.Uid).second) return mismatch(id + " saved twice");
    entities::Entity e = it->second;
    const std::string* prefab = e.has<PrefabComponent>() ? &e.get<PrefabComponent>().Value : nullptr;
    if ((prefab == nullptr) != !record.Prefab || (prefab && *prefab != *record.Prefab))
      return mismatch(id + " has another template");
    targets.push_back(e);
  }
  // The level can't go on without its knight and camera: a snapshot that would remove them is partial.
  std::string missing;
  const struct {
    const char* what;
    bool (*is)(const entities::Entity&);
  } needed[] = {{"the knight", [](const entities::Entity& e) { return e.has<PlayerComponent>(); }},
                {"the camera", [](const entities::Entity& e) { return e.has<CameraComponent>(); }}};
  for (const auto& n : needed)
    for (auto& [uid, e] : byUid)
      if (n.is(e) && !seen.count(uid))
        missing += std::string(missing.empty() ? "" : ", ") + n.what + " (" + uid.ToString() + ")";
  if (!missing.empty()) return mismatch("no record of " + missing);

  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& record = state.SaveState[i];
    entities::Entity e = targets[i];
    record.ReadState(e);
    // The views follow the restored placement once they exist.
    if (record.Position) e.get<EventSetPositionComponent>().Value = *record.Position;
    if (record.Rotation) e.get<EventSetRotationComponent>().Value = *record.Rotation;
  }
  // What the snapshot no longer holds was gone when it was taken (a dead enemy): it goes, with its view.
  for (auto& [uid, e] : byUid)
    if (!seen.count(uid)) e.get<IsDestroyedComponent>();
  return true;
}

}  // namespace ecs::game::systems

#include "ecs/save/game_initialize_system.hpp"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecs/game/components/components.hpp"
#include "ecs/save/level_scene.hpp"
#include "ecs/utils/game_extensions.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"

namespace ecs::game::systems {

using namespace components;

namespace {
constexpr const char* kTag = "[GameInitializeSystem] ";

// What a fired trigger did to the scene's objects, done again for a level picked up after it.
void SwitchObjectsOfSpentTrigger(entities::Entity trigger) {
  if (!trigger.has<DistanceTriggerComponent>() || !trigger.has<LinkComponent>()) return;
  auto* view = dynamic_cast<views::DistanceTriggerView*>(trigger.get<LinkComponent>().View);
  if (!view) return;
  for (engine::Object* o : view->GetUnlockable())
    if (o) o->setActive(true);
  for (engine::Object* o : view->GetLockable())
    if (o) o->setActive(false);
}

bool WithinReach(entities::Entity trigger, const std::optional<engine::Vec3>& knightAt) {
  if (!knightAt || !trigger.has<LinkComponent>()) return false;
  auto* view = dynamic_cast<views::DistanceTriggerView*>(trigger.get<LinkComponent>().View);
  return view && glm::distance(*knightAt, view->Transform().position()) <= view->GetTriggerDistance();
}
}  // namespace

void GameInitializeSystem::init() {
  _restored = false;
  _world->create().get<GameStageComponent>().Value = EGameStage::Start;
  utils::GameExtensions::CreateEcsEntities(*_world);
  if (!HasSnapshotOfThisLevel()) return;
  if (FromLaterVersion()) return;
  std::string misfit;
  _restored = Restore(_gameState->GetData(), misfit);
  // After the walk over the records: refusing drops the record they live in.
  if (!_restored) _gameState->Refuse("does not fit the scene (" + misfit + ")");
}

bool GameInitializeSystem::HasSnapshotOfThisLevel() {
  const std::string scene = save::LevelSceneName(_screenVariables);
  // Every start of a level uses the player's answer up, whether or not a snapshot waits.
  const bool chosen = !_resumeGate || _resumeGate->Take(scene);
  const GameState& state = _gameState->GetData();
  if (state.SaveState.empty()) return false;
  const std::string taken = state.Scene ? "\"" + *state.Scene + "\"" : "an unnamed scene";
  if (!chosen) {
    // A level started afresh (a restart, another level, the player declined) is the one in play:
    // the level left in the middle before it is over.
    engine::log::info(std::string(kTag) + "\"" + scene + "\" starts afresh; the snapshot taken in " + taken +
                      " is removed");
    _gameState->Remove();
    return false;
  }
  if (!state.Scene || *state.Scene != scene) {
    if (_resumeGate)
      engine::log::error(std::string(kTag) + "Can't resume: the snapshot was taken in " + taken + ", not in \"" +
                         scene + "\"; the level starts afresh");
    else
      engine::log::info(std::string(kTag) + "The snapshot was taken in " + taken + ", not in \"" + scene +
                        "\"; building the level from the scene");
    return false;
  }
  return true;
}

bool GameInitializeSystem::FromLaterVersion() {
  const int32_t version = _gameState->GetData().Version;
  if (version <= GameState::CURRENT_VERSION) return false;
  const std::string why = "written in format " + std::to_string(version) + ", this build reads up to " +
                          std::to_string(GameState::CURRENT_VERSION);
  engine::log::error(std::string(kTag) + "Can't resume: the snapshot was " + why + "; the level starts afresh");
  _gameState->Refuse(why);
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
    engine::log::error(std::string(kTag) + "The snapshot does not fit the scene (" + why +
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

  std::optional<engine::Vec3> knightAt;
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i].has<PlayerComponent>()) knightAt = state.SaveState[i].Position;
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& record = state.SaveState[i];
    entities::Entity e = targets[i];
    record.ReadState(e);
    // The views follow the restored placement once they exist.
    if (record.Position) e.get<EventSetPositionComponent>().Value = *record.Position;
    if (record.Rotation) e.get<EventSetRotationComponent>().Value = *record.Rotation;
    if (!record.Spent) continue;
    SwitchObjectsOfSpentTrigger(e);
    // The trigger the knight stands at stays live: it fires again and its stretch is fought anew.
    // Those passed before stay spent.
    if (!WithinReach(e, knightAt)) e.get<IsDelayCleanUpComponent>();
  }
  // What the snapshot no longer holds was gone when it was taken (a fallen enemy): it goes, with
  // its view; a trigger among them has fired, and what it switched stays switched.
  for (auto& [uid, e] : byUid) {
    if (seen.count(uid)) continue;
    SwitchObjectsOfSpentTrigger(e);
    e.get<IsDestroyedComponent>();
  }
  return true;
}

}  // namespace ecs::game::systems

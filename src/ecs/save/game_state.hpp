#pragma once
// The level snapshot: one record per saved entity, the scene it was taken in and the format's version.
#include <optional>
#include <string>
#include <vector>

#include "ecs/game/components/timer.hpp"
#include "ecs/utils/uid.hpp"
#include "engine/core/math.hpp"
#include "entities/world.hpp"
#include "persistence/json/record_codec.hpp"

namespace runtime::services::game_state::data {

class SaveState {
 public:
  bool IsCamera = false;  // part of the stored format; neither set nor read
  std::optional<std::string> Prefab;
  std::optional<ecs::game::components::Timer> Timer;
  std::optional<engine::Quat> Rotation;
  std::optional<ecs::utils::Uid> Uid;
  std::optional<engine::Vec3> Position;
  // A fighter's health when saved; none in files written before it was recorded.
  std::optional<int32_t> Hp;
  // A trigger that had fired when the snapshot was taken.
  bool Spent = false;

  // Copies the entity's timer, position, template, rotation, identifier and health, and whether a
  // trigger is spent; absent ones stay absent.
  void WriteState(entities::Entity entity);
  // Gets or adds the components of the present members; a template also gets its add event, so
  // that its view is spawned in the first run. A saved health is marked as restored, so the level's
  // start keeps it.
  void ReadState(entities::Entity entity) const;

  template <class V>
  void visit(V& v) {
    v("IsCamera", IsCamera);
    v("Prefab", Prefab);
    v("Timer", Timer);
    v("Rotation", Rotation);
    v("Uid", Uid);
    v("Position", Position);
    v("Hp", Hp);
    v("Spent", Spent);
  }
};

class GameState {
 public:
  // The format this build writes; a file of a later one is refused, one without a version is older
  // and still reads (its missing members take their defaults).
  static constexpr int32_t CURRENT_VERSION = 1;

  // Empty: there is no snapshot.
  std::vector<data::SaveState> SaveState;
  // The level scene the snapshot was taken in; none in files written before it was recorded.
  std::optional<std::string> Scene;
  // 0 in files written before the version was recorded.
  int32_t Version = 0;

  template <class V>
  void visit(V& v) {
    v("SaveState", SaveState);
    v("Scene", Scene);
    v("Version", Version);
  }
};

}  // namespace runtime::services::game_state::data

ORB_UTILS_DECLARE_RECORD_CODEC(runtime::services::game_state::data::GameState);

#pragma once
// The level snapshot: one record per saved entity, and the scene it was taken in.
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

  // Copies the entity's timer, position, template, rotation and identifier; absent ones stay absent.
  void WriteState(entities::Entity entity);
  // Gets or adds the components of the present members; a template also gets its add event, so
  // that its view is spawned in the first run.
  void ReadState(entities::Entity entity) const;

  template <class V>
  void visit(V& v) {
    v("IsCamera", IsCamera);
    v("Prefab", Prefab);
    v("Timer", Timer);
    v("Rotation", Rotation);
    v("Uid", Uid);
    v("Position", Position);
  }
};

class GameState {
 public:
  // Empty: there is no snapshot.
  std::vector<data::SaveState> SaveState;
  // The level scene the snapshot was taken in; none in files written before it was recorded.
  std::optional<std::string> Scene;

  template <class V>
  void visit(V& v) {
    v("SaveState", SaveState);
    v("Scene", Scene);
  }
};

}  // namespace runtime::services::game_state::data

ORB_UTILS_DECLARE_RECORD_CODEC(runtime::services::game_state::data::GameState);

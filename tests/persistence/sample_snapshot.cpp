/*
 * Builds test snapshots whose content depends only on count and stamp, so a loaded one can be
 * checked by reading its stamp and rebuilding the whole state.
 */
#include "sample_snapshot.hpp"

#include "persistence/json/json_codec.hpp"

ORB_UTILS_DEFINE_RECORD_CODEC(sample::GameState)

namespace sample {

GameState MakeSnapshot(int count, int stamp) {
  static const char* prefabs[] = {"Player", "Camera", "Enemy", "Trigger", "Link"};
  GameState state;
  state.SaveState.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SaveState s;
    s.Prefab = prefabs[i % 5];
    if (i % 3 == 0) s.Timer = Timer{0, i % 60, stamp % 60};
    s.Rotation = glm::quat(0.7071f, 0.0f, 0.7071f * static_cast<float>(i % 2), 0.25f);
    s.Uid = Uid{stamp};
    s.Position = glm::vec3(static_cast<float>(i) * 0.5f, 1.25f, -static_cast<float>(stamp) - 0.75f);
    state.SaveState.push_back(std::move(s));
  }
  return state;
}

bool CheckSnapshot(const GameState& state, int count, int& stamp) {
  if (static_cast<int>(state.SaveState.size()) != count || count == 0) return false;
  // Without a Uid the stamp becomes -1. MakeSnapshot gives every entity a Uid, so the comparison
  // below then returns false.
  stamp = state.SaveState.front().Uid ? state.SaveState.front().Uid->_value : -1;
  return state == MakeSnapshot(count, stamp);
}

}  // namespace sample

#pragma once
// A stand-in for the level snapshot with the same member shapes (optional texts, timers, rotations,
// identifiers and vectors), used by the tests, the fuzz target and the benchmarks.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "persistence/json/record_codec.hpp"

namespace sample {

struct Timer {
  std::int32_t Hours = 0;
  std::int32_t Minutes = 0;
  std::int32_t Seconds = 0;
  template <class V>
  void visit(V& v) {
    v("Hours", Hours);
    v("Minutes", Minutes);
    v("Seconds", Seconds);
  }
  bool operator==(const Timer&) const = default;
};

struct Uid {
  std::int32_t _value = 0;
  template <class V>
  void visit(V& v) {
    v("_value", _value);
  }
  bool operator==(const Uid&) const = default;
};

struct SaveState {
  bool IsCamera = false;
  std::optional<std::string> Prefab;
  std::optional<sample::Timer> Timer;
  std::optional<glm::quat> Rotation;
  std::optional<sample::Uid> Uid;
  std::optional<glm::vec3> Position;
  template <class V>
  void visit(V& v) {
    v("IsCamera", IsCamera);
    v("Prefab", Prefab);
    v("Timer", Timer);
    v("Rotation", Rotation);
    v("Uid", Uid);
    v("Position", Position);
  }
  bool operator==(const SaveState&) const = default;
};

struct GameState {
  std::vector<sample::SaveState> SaveState;
  template <class V>
  void visit(V& v) {
    v("SaveState", SaveState);
  }
  bool operator==(const GameState&) const = default;
};

// count entities; every member carries stamp so a reader can tell records apart and spot torn ones.
GameState MakeSnapshot(int count, int stamp);
// True when every entity carries the same stamp and the count matches; gives the stamp.
bool CheckSnapshot(const GameState& state, int count, int& stamp);

}  // namespace sample

ORB_UTILS_DECLARE_RECORD_CODEC(sample::GameState);

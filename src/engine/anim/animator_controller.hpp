#pragma once
// Animator controllers: parameters, states playing clips, and transitions between them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/assets.hpp"

namespace engine::anim {

// Stable parameter id of a name (32-bit FNV-1a); the same in every run and build.
constexpr int stringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

enum class ParamType { Float, Int, Bool, Trigger };

struct ParamDef {
  std::string name;
  int id = 0;
  ParamType type = ParamType::Float;
  float defaultFloat = 0.f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Equals, NotEquals, Greater, Less };

struct Condition {
  int parameter = -1;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.f;
};

struct StateDef {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1.f;
  int speedParameter = -1;  // float parameter multiplying the speed, or -1
};

constexpr int kAnyState = -1;

struct TransitionDef {
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.f;  // normalised time of the source state
  float duration = 0.f;  // blend, seconds
  bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController : public Asset {
 public:
  std::vector<ParamDef> parameters;
  std::vector<StateDef> states;
  std::vector<TransitionDef> transitions;  // any-state ones first, then in file order
  int defaultState = 0;

  int findState(std::string_view name) const;
  int findParameter(int id) const;
  int findParameter(std::string_view name) const { return findParameter(stringToHash(name)); }
  // Adds in code (tests, tools); ids are computed from names.
  int addParameter(std::string name, ParamType type, float defaultValue = 0.f);
  int addState(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1.f,
               std::string_view speedParameter = {});
  TransitionDef& addTransition(int from, int to);
  void sortTransitions();  // any-state transitions take precedence
};

void readController(AnimatorController& c, const FieldReader& r);

}  // namespace engine::anim

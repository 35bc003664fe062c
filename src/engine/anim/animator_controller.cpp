/*
 * Builds an animator controller's tables of parameters, states and transitions, either through the
 * add calls or from a field reader. Names are resolved to positions in the vectors while building,
 * so Animator can index states and parameter values directly. That fixes the order: parameters
 * before the states whose speed they drive, and both before the transitions that refer to them.
 * Once transitions are in place, sorting moves those from any state to the front.
 */
#include "engine/anim/animator_controller.hpp"

#include <algorithm>

#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"

namespace engine::anim {

// Linear scan for an exact name; the first match wins, and -1 means there is none.
int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(int id) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].id == id) return static_cast<int>(i);
  return -1;
}

// Returns the new parameter's index. One number fills all three defaults, so 2.5 gives float 2.5,
// int 2 and bool true; the type tells which one counts. Duplicates are not checked here.
int AnimatorController::addParameter(std::string name, ParamType type, float def) {
  ParamDef p;
  // Hash before the move on the next line, which gives the name's text away.
  p.id = stringToHash(name);
  p.name = std::move(name);
  p.type = type;
  p.defaultFloat = def;
  p.defaultInt = static_cast<int>(def);
  p.defaultBool = def != 0.f;
  parameters.push_back(std::move(p));
  return static_cast<int>(parameters.size()) - 1;
}

int AnimatorController::addState(std::string name, std::shared_ptr<AnimationClip> clip, float speed,
                                 std::string_view speedParameter) {
  StateDef s;
  s.name = std::move(name);
  s.clip = std::move(clip);
  s.speed = speed;
  // The name is looked up now, so the parameter must already have been added. Animator ignores a
  // negative index when it computes the speed.
  if (!speedParameter.empty()) s.speedParameter = findParameter(speedParameter);
  states.push_back(std::move(s));
  return static_cast<int>(states.size()) - 1;
}

// The reference points into the vector: fill it in before adding another transition or sorting, as
// either can leave it dangling or naming another element.
TransitionDef& AnimatorController::addTransition(int from, int to) {
  TransitionDef t;
  t.from = from;
  t.to = to;
  transitions.push_back(std::move(t));
  return transitions.back();
}

void AnimatorController::sortTransitions() {
  // Stable, so the declared order survives within each group: from-states 0, any, 1, any become
  // any, any, 0, 1.
  std::stable_partition(transitions.begin(), transitions.end(),
                        [](const TransitionDef& t) { return t.from == kAnyState; });
}

namespace {

// Relies on fail() not returning, since no value follows it; conditionMode does the same.
ParamType paramType(const FieldReader& e, const std::string& t) {
  if (t == "float") return ParamType::Float;
  if (t == "int" || t == "integer") return ParamType::Int;
  if (t == "bool" || t == "boolean") return ParamType::Bool;
  if (t == "trigger") return ParamType::Trigger;
  e.fail("type", "unknown parameter type '" + t + "' (float, int, bool or trigger)");
}

ConditionMode conditionMode(const FieldReader& e, const std::string& m) {
  if (m == "if" || m == "true") return ConditionMode::If;
  if (m == "ifNot" || m == "false") return ConditionMode::IfNot;
  if (m == "equals") return ConditionMode::Equals;
  if (m == "notEquals") return ConditionMode::NotEquals;
  if (m == "greater") return ConditionMode::Greater;
  if (m == "less") return ConditionMode::Less;
  e.fail("mode", "unknown condition '" + m + "' (equals, notEquals, greater, less, if, ifNot)");
}

int stateIndex(const AnimatorController& c, const FieldReader& e, std::string_view key, const std::string& name) {
  const int i = c.findState(name);
  if (i < 0) e.fail(key, "no state named '" + name + "'");
  return i;
}

}  // namespace

void readController(AnimatorController& c, const FieldReader& r) {
  // Start empty, so reading into a used controller replaces its content instead of appending to
  // it.
  c = AnimatorController();
  for (const FieldReader& e : r.array("parameters")) {
    std::string name, type = "float";
    e("name", name);
    e("type", type);
    if (name.empty()) e.fail("name", "a parameter needs a name");
    const ParamType t = paramType(e, type);
    if (c.findParameter(name) >= 0) e.fail("name", "parameter '" + name + "' is declared twice");
    const int i = c.addParameter(name, t);
    ParamDef& p = c.parameters[i];
    // Only the default matching the type is read; a trigger takes none.
    if (t == ParamType::Float) e("default", p.defaultFloat);
    if (t == ParamType::Int) e("default", p.defaultInt);
    if (t == ParamType::Bool) e("default", p.defaultBool);
  }
  for (const FieldReader& e : r.array("states")) {
    StateDef s;
    e("name", s.name);
    if (s.name.empty()) e.fail("name", "a state needs a name");
    if (c.findState(s.name) >= 0) e.fail("name", "state '" + s.name + "' is declared twice");
    e.readAsset("clip", s.clip);
    e("speed", s.speed);
    std::string speedParam;
    e("speedParameter", speedParam);
    if (!speedParam.empty()) {
      s.speedParameter = c.findParameter(speedParam);
      // Must be a float because Animator multiplies the speed by the value's float member.
      if (s.speedParameter < 0 || c.parameters[s.speedParameter].type != ParamType::Float)
        e.fail("speedParameter", "no float parameter named '" + speedParam + "'");
    }
    c.states.push_back(std::move(s));
  }
  if (c.states.empty()) r.fail("states", "a controller needs at least one state");
  // Without a "defaultState" entry, the first declared state is used.
  std::string def = c.states.front().name;
  r("defaultState", def);
  c.defaultState = stateIndex(c, r, "defaultState", def);
  for (const FieldReader& e : r.array("transitions")) {
    std::string from, to;
    e("from", from);
    e("to", to);
    TransitionDef t;
    // The two any-state words are tested first, so a state with such a name can be a target but
    // not a source.
    t.from = (from == "Any" || from == "AnyState") ? kAnyState : stateIndex(c, e, "from", from);
    t.to = stateIndex(c, e, "to", to);
    e("hasExitTime", t.hasExitTime);
    e("exitTime", t.exitTime);
    e("duration", t.duration);
    e("canTransitionToSelf", t.canTransitionToSelf);
    if (t.duration < 0.f) e.fail("duration", "must not be negative");
    for (const FieldReader& ce : e.array("conditions")) {
      Condition cond;
      std::string param;
      ce("parameter", param);
      cond.parameter = c.findParameter(param);
      if (cond.parameter < 0) ce.fail("parameter", "no parameter named '" + param + "'");
      const ParamType pt = c.parameters[cond.parameter].type;
      // The default mode follows the type: a bool or trigger condition may name just its
      // parameter, while a number is compared for equality.
      std::string mode = (pt == ParamType::Bool || pt == ParamType::Trigger) ? "if" : "equals";
      ce("mode", mode);
      cond.mode = conditionMode(ce, mode);
      if (pt == ParamType::Trigger && cond.mode != ConditionMode::If)
        ce.fail("mode", "a trigger condition can only be 'if'");
      if (ce.has("value")) {
        // Looks at the raw JSON because a threshold may be written as a boolean: true becomes 1
        // and false 0, while anything else is read as a float.
        const auto& v = ce.node()->j.at("value");
        if (v.is_boolean()) cond.threshold = v.get<bool>() ? 1.f : 0.f;
        else ce("value", cond.threshold);
      }
      t.conditions.push_back(cond);
    }
    c.transitions.push_back(std::move(t));
  }
  c.sortTransitions();
}

}  // namespace engine::anim

#pragma once
// Builds object trees from scene and template JSON. Engine-internal.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Scene;

struct LoadContext {
  std::string file;
  std::string object;
  std::string component;
  std::map<int, Object*> ids;
  std::map<int, Component*> componentIds;
  std::vector<std::function<void()>> fixups;
  std::vector<Object*> built;  // every object made, for clean-up on failure
};

class Builder {
 public:
  static constexpr int kMaxObjectDepth = 256;  // objects under objects, template instances included
  explicit Builder(std::string file) { ctx_.file = std::move(file); }
  // Builds one object (and subtree) from `node`, as a root of `scene` or under `parent`. Objects stay
  // asleep (building) until activate().
  Object* build(const nlohmann::json& node, Transform* parent, Scene* scene);
  void resolve();  // references by local id
  // Wakes the given roots: before-awake hooks first, then life cycle. Raises LoadError, with nothing
  // woken, when a hook refused the tree (the caller destroys it).
  static void activate(const std::vector<Object*>& roots);
  // On failure: frees everything built, without life cycle.
  void discard();
  LoadContext& context() { return ctx_; }

 private:
  Object* buildNode(const nlohmann::json& node, Transform* parent, Scene* scene, const nlohmann::json* overrides);
  void claimId(const nlohmann::json& id, Object* object, Component* component);
  void buildComponents(const nlohmann::json& node, Object& object);
  void buildChildren(const nlohmann::json& node, Object& object, Scene* scene);
  LoadContext ctx_;
  std::vector<std::string> chain_;
  int depth_ = 0;  // objects being built around the current one  // files of the enclosing template instances, outermost first
};

[[noreturn]] void throwLoad(const LoadContext& ctx, std::string_view field, const std::string& message);
void readTransformNode(const FieldReader& r, Transform& t);

}  // namespace engine

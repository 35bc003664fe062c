/*
 * Linear lookups over the level's named lists: the value getters and GetTransformPoint share
 * lookUp, which throws on a missing key, while FindTransformPoint walks the points itself so that
 * an absent one costs no exception.
 */
#include "ecs/utils/screen_variables.hpp"

#include <stdexcept>

#include "engine/core/assets.hpp"

namespace ecs::utils {

namespace {

// The result refers into the list itself, so it is valid only while the list is unchanged.
template <class V>
const V& lookUp(const std::vector<ScreenVariables::Entry<V>>& list, std::string_view key) {
  // The first equal key wins and a later duplicate is never reached.
  for (const auto& e : list)
    if (e.Key == key) return e.Value;
  throw std::out_of_range("No position on scene with key " + std::string(key) + " was found!");
}

}  // namespace

engine::Transform& ScreenVariables::GetTransformPoint(std::string_view key) const {
  engine::Transform* t = lookUp(_points, key);
  // A point whose object is gone is as good as missing.
  if (!t) throw std::out_of_range("No position on scene with key " + std::string(key) + " was found!");
  return *t;
}

engine::Transform* ScreenVariables::FindTransformPoint(std::string_view key) const {
  for (const auto& e : _points)
    if (e.Key == key) return e.Value;
  return nullptr;
}

float ScreenVariables::GetFloatValue(std::string_view key) const { return lookUp(_floats, key); }

int ScreenVariables::GetIntValue(std::string_view key) const { return lookUp(_ints, key); }

std::shared_ptr<engine::Material> ScreenVariables::GetMaterialValue(std::string_view key) const {
  return lookUp(_materials, key);
}

}  // namespace ecs::utils

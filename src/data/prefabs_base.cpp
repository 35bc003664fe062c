/*
 * Scans the template records in order by exact name and raises an error quoting the name when none
 * matches.
 */
#include "data/prefabs_base.hpp"

#include <stdexcept>

namespace database::objects::impl {

std::shared_ptr<engine::TemplateAsset> PrefabsBase::Get(std::string_view name) const {
  for (const Prefab& p : prefabs)
    if (p.Name == name) return p.Template;
  throw std::out_of_range("[PrefabsBase] Can't find prefab with name: " + std::string(name));
}

}  // namespace database::objects::impl

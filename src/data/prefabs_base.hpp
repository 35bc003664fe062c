#pragma once
// The template catalogue: template objects by name, set in a data asset.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.hpp"

namespace database::objects {

class IPrefabsBase {
 public:
  virtual ~IPrefabsBase() = default;
  // The template of the first record with exactly this name; raises std::out_of_range otherwise.
  virtual std::shared_ptr<engine::TemplateAsset> Get(std::string_view name) const = 0;
};

namespace impl {

class PrefabsBase : public engine::Asset, public IPrefabsBase {
 public:
  static constexpr const char* TypeName = "PrefabsBase";

  struct Prefab {
    std::string Name;
    std::shared_ptr<engine::TemplateAsset> Template;
  };

  std::shared_ptr<engine::TemplateAsset> Get(std::string_view name) const override;

  std::vector<Prefab> prefabs;
};

}  // namespace impl
}  // namespace database::objects

#pragma once
// The effect catalogue: effect templates by name, set in a data asset.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.hpp"

namespace database::fx {

enum class EFxType : int32_t {
  ArrowTrail = 0,
};

class IFxBase {
 public:
  virtual ~IFxBase() = default;
  // The effect of the first record with exactly this name; raises std::out_of_range otherwise.
  virtual std::shared_ptr<engine::TemplateAsset> Get(std::string_view key) const = 0;
};

namespace impl {

class FxBase : public engine::Asset, public IFxBase {
 public:
  static constexpr const char* TypeName = "FxBase";

  struct Fx {
    std::string Name;
    std::shared_ptr<engine::TemplateAsset> Effect;
  };

  std::shared_ptr<engine::TemplateAsset> Get(std::string_view key) const override;

  std::vector<Fx> Fxs;
};

}  // namespace impl
}  // namespace database::fx

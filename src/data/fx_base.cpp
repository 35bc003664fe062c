/*
 * Scans the effect records in order and raises an error quoting the name when none matches.
 */
#include "data/fx_base.hpp"

#include <stdexcept>

namespace database::fx::impl {

std::shared_ptr<engine::TemplateAsset> FxBase::Get(std::string_view key) const {
  for (const Fx& fx : Fxs)
    if (fx.Name == key) return fx.Effect;
  throw std::out_of_range("[FxBase] Can't find FX with name: " + std::string(key));
}

}  // namespace database::fx::impl

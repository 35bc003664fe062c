#pragma once
// The project's common tuning asset. It holds nothing yet: combat tuning lives on the views.
#include "engine/core/assets.hpp"

namespace database::params {

class ICommonParamsBase {
 public:
  virtual ~ICommonParamsBase() = default;
};

namespace impl {
class CommonParamsBase : public engine::Asset, public ICommonParamsBase {
 public:
  static constexpr const char* TypeName = "CommonParamsBase";
};
}  // namespace impl

}  // namespace database::params

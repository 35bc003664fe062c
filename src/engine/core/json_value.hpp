#pragma once
// The parsed JSON behind FieldReader and scene/template/asset files. Include from .cpp files only.
#include <nlohmann/json.hpp>

namespace engine {
class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(nlohmann::json value) : j(std::move(value)) {}
  nlohmann::json j;
};
}  // namespace engine

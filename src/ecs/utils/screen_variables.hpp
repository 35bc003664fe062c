#pragma once
// The level scene's table of named points and values, looked up by exact key.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {
class Material;
}

namespace ecs::utils {

class ScreenVariables : public engine::Component {
 public:
  static constexpr const char* TypeName = "ScreenVariables";
  static constexpr const char* PLAYER_START = "PlayerStart";
  static constexpr const char* PLAYER_FINISH = "PlayerFinish";
  static constexpr const char* CAMERA_PRE_START = "CameraPreStart";

  template <class V>
  struct Entry {
    std::string Key;
    V Value{};
  };

  // First match in list order; a missing key raises std::out_of_range.
  engine::Transform& GetTransformPoint(std::string_view key) const;
  // The same point, or null when the key is missing or its object is gone (for callers that must
  // tell a level without the point apart instead of failing every frame).
  engine::Transform* FindTransformPoint(std::string_view key) const;
  float GetFloatValue(std::string_view key) const;
  int GetIntValue(std::string_view key) const;
  std::shared_ptr<engine::Material> GetMaterialValue(std::string_view key) const;

  // Scene fields.
  std::vector<Entry<engine::Transform*>> _points;
  std::vector<Entry<float>> _floats;
  std::vector<Entry<int>> _ints;
  std::vector<Entry<std::shared_ptr<engine::Material>>> _materials;
};

}  // namespace ecs::utils

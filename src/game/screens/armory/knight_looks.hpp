#pragma once
// Dresses the knight of the level in the worn looks: the tint of the shield's board and the sword's
// blade, once per knight view (it is spawned in the level's first frame).
#include <memory>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "entities/world.hpp"
#include "game/screens/armory/armory.hpp"
#include "reactive/disposable.hpp"

namespace engine {
class Transform;
}

namespace runtime::game::armory {

// Tints the named child's mesh under `part` (a part without it is left alone).
void TintPart(engine::Transform* part, const char* child, const engine::Color& tint);

class KnightLooks final : public di::IInitializable, public di::IDisposable {
 public:
  static constexpr const char* SHIELD_MESH = "Board";
  static constexpr const char* SWORD_MESH = "Blade";
  using Interfaces = di::Interfaces<di::IInitializable, di::IDisposable>;
  using Inject = di::Inject<entities::World, IArmoryService>;
  KnightLooks(std::shared_ptr<entities::World> world, std::shared_ptr<IArmoryService> armory)
      : _world(std::move(world)), _armory(std::move(armory)) {}
  ~KnightLooks() override { dispose(); }
  void initialize() override;
  void dispose() override { _poll.dispose(); }
  // Dresses the knight now if there is one not yet dressed.
  void Apply();

 private:
  std::shared_ptr<entities::World> _world;
  std::shared_ptr<IArmoryService> _armory;
  rx::Disposable _poll;
  const void* _dressed = nullptr;
};

}  // namespace runtime::game::armory

#pragma once
// View contracts of the fighters (the knight and the enemies).
#include <cstdint>

#include "ecs/views/ilinkable.hpp"

namespace ecs::views {

// A view whose entity carries health; the starting health is scene data on the view.
class IHasHp : public virtual ILinkable {
 public:
  virtual int32_t GetStartHp() const = 0;
};

// A view whose entity can die.
class ICanDie : public virtual ILinkable {};

}  // namespace ecs::views

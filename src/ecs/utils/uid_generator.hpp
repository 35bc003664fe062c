#pragma once
// Hands out identifiers that are not in use; restarts at 0 with every scene load.
#include <unordered_set>

#include "ecs/utils/uid.hpp"

namespace ecs::utils {

class UidGenerator {
 public:
  static Uid Next();
  static void Reserve(Uid uid);
  static void Remove(Uid uid);
  static void Clear();

 private:
  static std::unordered_set<Uid>& inUse();
  static int32_t _current;
};

}  // namespace ecs::utils

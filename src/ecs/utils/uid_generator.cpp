/*
 * Counts upwards past a shared set of taken identifiers, so values a level already uses must be
 * reserved before Next is called.
 */
#include "ecs/utils/uid_generator.hpp"

#include <limits>

namespace ecs::utils {

int32_t UidGenerator::_current = 0;

std::unordered_set<Uid>& UidGenerator::inUse() {
  static std::unordered_set<Uid> set;
  return set;
}

Uid UidGenerator::Next() {
  auto& used = inUse();
  for (;;) {
    // Wraps to 0 before the increment could overflow; the set then skips values still taken.
    if (_current == std::numeric_limits<int32_t>::max()) _current = 0;
    const Uid candidate(_current++);
    if (used.insert(candidate).second) return candidate;
  }
}

void UidGenerator::Reserve(Uid uid) { inUse().insert(uid); }

void UidGenerator::Remove(Uid uid) { inUse().erase(uid); }

void UidGenerator::Clear() {
  _current = 0;
  inUse().clear();
}

}  // namespace ecs::utils

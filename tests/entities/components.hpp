/*
 * Supplies small components with known defaults, so tests can tell a fresh value from an old one,
 * and a helper that compares filters regardless of order.
 */
#pragma once

#include <set>
#include <string>

#include "entities/entities.hpp"

namespace entities_test {

struct Position {
    float x = 0, y = 0;
};
struct Velocity {
    float x = 0, y = 0;
};
struct Name {
    std::string value = "unnamed";
};
struct Tag {};     // flag
struct Marked {};  // flag

// Ids a filter lists.
template <class F>
std::set<entities::EntityId> idsOf(const F& f) {
    // A set hides duplicates, so tests check count() for those.
    std::set<entities::EntityId> ids;
    for (size_t i = 0; i < f.count(); ++i) ids.insert(f.entity(i).id);
    return ids;
}

}  // namespace entities_test

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "entities/pool.hpp"

namespace entities {

class World;

// Handle to an entity: id, generation and world. The default handle is the null entity.
// A handle outlives its entity safely: once the entity is destroyed (and its id perhaps reused),
// the generation no longer matches and the handle reaches nothing.
struct Entity {
    EntityId id = 0;
    uint32_t generation = 0;
    World* world = nullptr;

    bool isNull() const { return world == nullptr; }
    bool isAlive() const;

    // Returns the component, adding a default-valued one first if missing. The reference stays
    // valid until the next add or delete of a T anywhere in the world.
    // Throws std::logic_error on a null or dead handle.
    template <class T>
    [[gnu::always_inline]] T& get() const;
    template <class T>
    [[gnu::always_inline]] bool has() const;
    // Deletes the component if present; nothing on a dead handle.
    template <class T>
    [[gnu::always_inline]] void del() const;
    // Deletes every component and recycles the entity; nothing on a dead handle.
    void destroy() const;

    size_t componentCount() const;
    // Type indices of the components present, in pool creation order.
    std::vector<TypeIndex> componentTypes() const;

    friend bool operator==(const Entity& a, const Entity& b) {
        return a.id == b.id && a.generation == b.generation && a.world == b.world;
    }
    friend bool operator!=(const Entity& a, const Entity& b) { return !(a == b); }
};

}  // namespace entities

template <>
struct std::hash<entities::Entity> {
    size_t operator()(const entities::Entity& e) const noexcept {
        const size_t h = (static_cast<size_t>(e.generation) << 32) ^ e.id;
        return h ^ (std::hash<const void*>{}(e.world) * 31);
    }
};

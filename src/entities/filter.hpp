#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "entities/append.hpp"
#include "entities/entity.hpp"
#include "entities/pool.hpp"

namespace entities {

class World;

// Type lists for filters: world.filter<Inc<A, B>, Exc<C>>().
template <class... T>
struct Inc {};
template <class... T>
struct Exc {};

// The live set of entities that have every included type and no excluded one.
// Membership changes that arrive while the filter is locked are kept (once per entity) and applied
// when the last lock ends, so a walk sees a stable list; the included pools are locked too, so
// component slots do not move during the walk.
class FilterCore {
public:
    FilterCore(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded);
    FilterCore(const FilterCore&) = delete;
    FilterCore& operator=(const FilterCore&) = delete;

    size_t count() const { return _entities.size(); }
    EntityId idAt(size_t index) const { return _entities[index]; }
    bool contains(EntityId id) const { return id < _index.size() && (_index[id] & POSITION) != NONE; }

    void lock();
    // Ends one lock; the last one applies the deferred membership changes.
    void unlock();
    bool locked() const { return _locks > 0; }

    // How a walk reaches each included pool's values, for the first FAST_POOLS of them (the rest
    // always go through the pool). Both read as one word, so a walk loads it once and the
    // compiler can split the loop by it.
    static constexpr uint32_t FAST_POOLS = 16;
    // While locked: bit j is set when the walked list equals included pool j's dense order and
    // those slots lie in the pool's main array, so an entity's slot in that pool is its index here
    // and the walk skips the id lookup.
    uint32_t alignedMask() const { return _accessMask & ((1u << FAST_POOLS) - 1); }
    // While locked: bit FAST_POOLS + j is set when included pool j had no side list at the first
    // lock. Every listed entity's slot then lies in the pool's main array until the last unlock
    // (locked slots neither move nor join a side list), so its slot table alone finds the value.
    uint32_t accessMask() const { return _accessMask; }
    uint8_t includedIndexOf(TypeIndex type) const;

    const std::vector<PoolBase*>& included() const { return _included; }
    const std::vector<PoolBase*>& excluded() const { return _excluded; }
    World& world() const { return *_world; }

private:
    friend class World;
    // _index entries: the position in the list (NONE when absent), and a mark while the entity
    // waits in the pending list.
    static constexpr uint32_t POSITION = 0x7fffffffu;
    static constexpr uint32_t NONE = POSITION;
    static constexpr uint32_t PENDING = 0x80000000u;

    // The verdict on an entity's signature (its record in the world's entity table).
    // Every add or delete of a type a filter reads asks it; most test one signature word, held
    // inline.
    [[gnu::always_inline]] bool matches(const uint32_t* record) const {
        if (!_firstMask.accepts(record)) return false;
        for (const SignatureMask& m : _moreMasks)
            if (!m.accepts(record)) return false;
        return true;
    }
    // The verdict on `id` turned from no to yes (enter) or yes to no (leave).
    void enter(EntityId id) {
        if (_locks > 0) defer(id);
        else insert(id);
    }
    void leave(EntityId id) {
        if (_locks > 0) defer(id);
        else erase(id);
    }
    void defer(EntityId id) {
        if (id >= _index.size()) growIndex(id);
        if (_index[id] & PENDING) return;  // re-checked once at the end, however often it changed
        _index[id] |= PENDING;
        append(_pending, id);
    }
    void insert(EntityId id) {
        if (id >= _index.size()) growIndex(id);
        _index[id] = static_cast<uint32_t>(_entities.size());
        append(_entities, id);
    }
    void erase(EntityId id) {
        const uint32_t at = _index[id];
        const EntityId last = _entities.back();
        _entities[at] = last;
        _index[last] = at;
        _entities.pop_back();
        _index[id] = NONE;
        ++_orderVersion;
    }
    void growIndex(EntityId id);
    // Lists nothing any more (the filter is not locked, so nothing waits).
    void clearUnlocked();
    void applyPending();
    void refreshAlignment();

    // Signature bits that must be set (included) and clear (excluded), per signature word.
    struct Alignment {
        uint64_t poolVersion = ~uint64_t{0};
        uint64_t filterVersion = ~uint64_t{0};
        size_t checked = 0;  // list prefix known to match the pool
        bool ok = false;
    };

    World* _world;
    SignatureMask _firstMask;                // included bits first: most entities fail on a missing one
    std::vector<SignatureMask> _moreMasks;  // the other words, if any
    std::vector<PoolBase*> _included;
    std::vector<PoolBase*> _excluded;
    std::vector<EntityId> _entities;
    std::vector<uint32_t> _index;  // id -> position in _entities
    std::vector<EntityId> _pending;
    std::vector<Alignment> _alignment;  // per included pool
    uint64_t _orderVersion = 0;         // bumped when a removal reorders the list
    uint32_t _accessMask = 0;  // aligned bits, then direct bits
    int _locks = 0;
};

// Scoped lock of a filter; unlocks (and applies deferred changes) also when a walk throws.
class FilterLock {
public:
    FilterLock() = default;
    explicit FilterLock(FilterCore& core) : _core(&core) { _core->lock(); }
    FilterLock(FilterLock&& other) noexcept : _core(std::exchange(other._core, nullptr)) {}
    FilterLock& operator=(FilterLock&& other) noexcept {
        if (this != &other) {
            release();
            _core = std::exchange(other._core, nullptr);
        }
        return *this;
    }
    FilterLock(const FilterLock&) = delete;
    FilterLock& operator=(const FilterLock&) = delete;
    ~FilterLock() { release(); }

    void release() {
        if (_core) std::exchange(_core, nullptr)->unlock();
    }

private:
    FilterCore* _core = nullptr;
};

template <class IncList, class ExcList = Exc<>>
class Filter;

// Typed view of a filter, cheap to copy; the default one is empty until a world fills it.
template <class... I, class... E>
class Filter<Inc<I...>, Exc<E...>> {
    static_assert(sizeof...(I) > 0, "a filter needs at least one included type");

public:
    Filter() = default;

    bool valid() const { return _core != nullptr; }
    size_t count() const { return _core->count(); }
    bool empty() const { return _core->count() == 0; }
    // Handle of the entity at `index` (0 .. count - 1).
    Entity entity(size_t index) const;
    // Included component of the entity at `index`.
    template <class T>
    T& get(size_t index) const {
        static_assert((std::is_same_v<T, I> || ...), "get<T> needs T among the included types");
        constexpr size_t k = indexOfType<T>();
        Pool<T>* pool = std::get<k>(_pools);
        const uint32_t access = _core->accessMask();
        const uint32_t aligned = _alignedBit[k];
        if (access & aligned) return pool->atContiguousSlot(static_cast<uint32_t>(index));
        if (access & (aligned << FilterCore::FAST_POOLS)) return pool->atContiguousSlot(pool->slotOf(_core->idAt(index)));
        return pool->getOutOfLine(_core->idAt(index));
    }
    bool contains(const Entity& e) const;

    [[nodiscard]] FilterLock lock() const { return FilterLock(*_core); }

    // Locked walk over the entities present when it starts: fn(Entity, I&...).
    template <class Fn>
    void each(Fn&& fn) const {
        FilterLock guard = lock();
        const size_t n = count();
        for (size_t i = 0; i < n; ++i) fn(entity(i), get<I>(i)...);
    }

    FilterCore* core() const { return _core; }

private:
    friend class World;

    template <class T>
    static constexpr size_t indexOfType() {
        constexpr bool same[] = {std::is_same_v<T, I>...};
        for (size_t k = 0; k < sizeof...(I); ++k)
            if (same[k]) return k;
        return 0;
    }

    FilterCore* _core = nullptr;
    World* _world = nullptr;
    std::tuple<Pool<I>*...> _pools{};
    // Per I, its bit in the core's aligned mask. Words, not bytes: a byte load may alias any store
    // of the walk, so a byte would be reloaded at every access.
    std::array<uint32_t, sizeof...(I)> _alignedBit{};
};

}  // namespace entities

#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "entities/component_registry.hpp"
#include "entities/entity.hpp"
#include "entities/entity_table.hpp"
#include "entities/filter.hpp"
#include "entities/pool.hpp"
#include "entities/type_index.hpp"

namespace entities {

// Owns entities, one pool per component type and the filters. Single-threaded.
class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() = default;

    // --- entities ---
    Entity create();
    bool isAlive(const Entity& e) const { return recordOf(e) != nullptr; }
    // Handle of an id with its current generation (as stored in a filter or pool). For an entity
    // destroyed during a walk this is a dead handle, which stays dead when the id is reused.
    Entity handleOf(EntityId id) const { return Entity{id, _generations[id], const_cast<World*>(this)}; }
    void destroy(const Entity& e);
    size_t entityCount() const { return _aliveCount; }
    // Handles of all live entities, in id order.
    std::vector<Entity> entities() const;

    // --- components ---
    template <class T>
    [[gnu::always_inline]] T& getOrAdd(const Entity& e) {
        if (e.world != this) [[unlikely]]
            throwDead(e.id, "get a component of");
        return getOrAdd<T>(e.id, e.generation);
    }
    template <class T>
    [[gnu::always_inline]] bool has(const Entity& e) const {
        return e.world == this && has<T>(e.id, e.generation);
    }
    template <class T>
    [[gnu::always_inline]] void del(const Entity& e) {
        if (e.world == this) del<T>(e.id, e.generation);
    }
    size_t componentCount(const Entity& e) const;
    std::vector<TypeIndex> componentTypes(const Entity& e) const;

    // Deletes T from every entity that has it.
    template <class T>
    void deleteAll() {
        PoolBase* pool = _poolTable[knownTypeIndexOf<T>()];
        if (pool && pool->count() > 0) deleteAll(*pool);
    }
    void deleteAll(PoolBase& pool);

    // Calls fn(Entity, T&) for every T present when the walk starts; changes made by fn are safe.
    template <class T, class Fn>
    void each(Fn&& fn) {
        Pool<T>& pool = poolOf<T>();
        PoolWalk walk(*this, pool);
        const size_t n = pool.slotCount();
        for (size_t slot = 0; slot < n; ++slot) {
            if (!pool.slotLive(slot)) continue;
            fn(handleOf(pool.slotEntity(slot)), pool.atSlot(static_cast<uint32_t>(slot)));
        }
    }

    // --- storage order ---
    // Sorts T's pool into the order of a filter's list, or of another pool's storage, so that walks
    // over them read consecutive slots again (components added in different orders scatter them).
    // References from get<T>() end; handles and values stay. Refused during a walk (std::logic_error).
    template <class T, class IncList, class ExcList>
    void sortPool(const Filter<IncList, ExcList>& order) {
        if (!order.valid()) throw std::logic_error("[World] Can't sort by an empty filter");
        sortPool(poolOf<T>(), order.core()->_entities);
    }
    template <class T, class U>
    void sortPoolLike() {
        sortPool(poolOf<T>(), poolOf<U>()._dense);
    }
    void sortPool(PoolBase& pool, const std::vector<EntityId>& order);

    // --- type-erased access (snapshots, tools) ---
    // The pool of T, created on first use.
    template <class T>
    [[gnu::always_inline]] Pool<T>& poolOf() {
        if (PoolBase* pool = _poolTable[knownTypeIndexOf<T>()]) [[likely]]
            return static_cast<Pool<T>&>(*pool);
        return createPool<T>();
    }
    PoolBase* findPool(TypeIndex type) const { return type < MAX_TYPE_INDICES ? _poolTable[type] : nullptr; }
    // The pool of a registered type name, created on first use; throws on an unknown name.
    PoolBase& poolNamed(const std::string& name);
    // Pools in creation order.
    const std::vector<PoolBase*>& pools() const { return _poolOrder; }
    // Adds a default-valued component of `pool`'s type if missing; returns the value (nullptr for flags).
    void* getOrAdd(const Entity& e, PoolBase& pool);
    void del(const Entity& e, PoolBase& pool) {
        if (isAlive(e) && findPool(pool.type()) == &pool && hasBit(pool, e.id)) eraseComponent(pool, e.id);
    }
    // Copies `from`'s component of `from`'s pool type to `to` (get-or-add, then assign); `to` may
    // belong to another world. Nothing when `from` lacks it.
    static void copyComponent(const Entity& from, const Entity& to, TypeIndex type);
    // Copies every component of `from` to `to`.
    static void copyEntity(const Entity& from, const Entity& to);

    // --- filters ---
    // The filter over these types, created and filled with the matching entities if missing.
    template <class IncList, class ExcList = Exc<>>
    Filter<IncList, ExcList> filter() {
        return makeFilter(static_cast<IncList*>(nullptr), static_cast<ExcList*>(nullptr));
    }
    size_t filterCount() const { return _filters.size(); }

    // True while any filter or pool walk holds a lock.
    bool locked() const { return _locks > 0; }

    // Destroys every entity and makes the world refuse new ones. Filters and pools stay valid (empty).
    void destroyAll();
    bool isDestroyed() const { return _destroyed; }

private:
    friend class FilterCore;
    friend struct WorldTestAccess;  // tests reach an id's last lives without 2^31 of them

    // Locks one pool and the world for the length of a pool walk.
    class PoolWalk {
    public:
        PoolWalk(World& world, PoolBase& pool) : _world(world), _pool(pool) {
            _pool.lock();
            _world.acquireLock();
        }
        ~PoolWalk() {
            _pool.unlock();
            _world.releaseLock();
        }
        PoolWalk(const PoolWalk&) = delete;
        PoolWalk& operator=(const PoolWalk&) = delete;

    private:
        World& _world;
        PoolBase& _pool;
    };

    template <class... I, class... E>
    Filter<Inc<I...>, Exc<E...>> makeFilter(Inc<I...>*, Exc<E...>*) {
        Filter<Inc<I...>, Exc<E...>> f;
        // Repeated look-ups (helpers that ask for a filter every frame) skip the keyed search.
        const TypeIndex key = typeIndexOf<Filter<Inc<I...>, Exc<E...>>>();
        if (key >= _filterByKey.size()) _filterByKey.resize(key + 1, nullptr);
        if (!_filterByKey[key]) {
            std::vector<PoolBase*> inc{&poolOf<I>()...};
            std::vector<PoolBase*> exc{&poolOf<E>()...};
            _filterByKey[key] = &filterCore(std::move(inc), std::move(exc));
        }
        f._core = _filterByKey[key];
        f._world = this;
        f._pools = std::make_tuple(&poolOf<I>()...);
        f._alignedBit = {alignedBitOf(f._core->includedIndexOf(typeIndexOf<I>()))...};
        return f;
    }

    static uint32_t alignedBitOf(uint8_t included) { return included < FilterCore::FAST_POOLS ? 1u << included : 0u; }
    // Out of line, so the hot paths that may create a pool stay small.
    template <class T>
    [[gnu::noinline]] Pool<T>& createPool() {
        return static_cast<Pool<T>&>(addPool(std::make_unique<Pool<T>>(typeIndexOf<T>(), componentName<T>())));
    }
    FilterCore& filterCore(std::vector<PoolBase*> included, std::vector<PoolBase*> excluded);
    PoolBase& addPool(std::unique_ptr<PoolBase> pool);
    void eraseComponent(PoolBase& pool, EntityId id);

    // The accesses of a handle known to be of this world (id and generation by value, so nothing
    // the access stores can make the compiler read the handle again).
    template <class T>
    [[gnu::always_inline]] T& getOrAdd(EntityId id, uint32_t generation) {
        Pool<T>& pool = poolOf<T>();  // first: a new pool may widen the records
        uint32_t* record = liveRecord(id, generation);
        if (!record) [[unlikely]]
            throwDead(id, "get a component of");
        uint32_t& bits = record[pool._signatureWord];
        const uint32_t mask = pool._signatureMask;
        if (bits & mask) return pool.get(id);
        if (pool._plain) [[likely]] {
            bits |= mask;
            return pool.addUnlocked(id);
        }
        return addHeard(pool, id, record);
    }
    // An add that filters hear or a walk holds back, out of line; flattened, so no standard
    // container call is left out of line inside it (one was, per request, in some callers).
    template <class T>
    [[gnu::noinline, gnu::flatten]] T& addHeard(Pool<T>& pool, EntityId id, uint32_t* record) {
        // Filters read signatures only, so they may hear first; the record is then done with.
        notifyAdded(pool, id, record, pool._signatureWord, pool._signatureMask);
        return pool.add(id);
    }
    template <class T>
    [[gnu::always_inline]] bool has(EntityId id, uint32_t generation) const {
        const PoolBase* pool = _poolTable[knownTypeIndexOf<T>()];
        if (!pool) return false;
        const uint32_t* record = const_cast<World*>(this)->liveRecord(id, generation);
        return record && (record[pool->_signatureWord] & pool->_signatureMask) != 0;
    }
    template <class T>
    [[gnu::always_inline]] void del(EntityId id, uint32_t generation) {
        PoolBase* pool = _poolTable[knownTypeIndexOf<T>()];
        if (!pool) return;
        uint32_t* record = liveRecord(id, generation);
        if (!record) return;
        uint32_t& bits = record[pool->_signatureWord];
        const uint32_t mask = pool->_signatureMask;
        if (!(bits & mask)) return;
        if (pool->_plain) [[likely]] {
            bits &= ~mask;
            static_cast<Pool<T>*>(pool)->removeUnlocked(id);
            return;
        }
        delHeard(*static_cast<Pool<T>*>(pool), id, record);
    }
    template <class T>
    [[gnu::noinline, gnu::flatten]] void delHeard(Pool<T>& pool, EntityId id, uint32_t* record) {
        notifyRemoved(pool, id, record, pool._signatureWord, pool._signatureMask);
        pool.remove(id);
    }
    // The record of a live id of this generation (live generations are odd), or nullptr.
    [[gnu::always_inline]] uint32_t* liveRecord(EntityId id, uint32_t generation) {
        if (id >= _generations.size()) [[unlikely]]
            return nullptr;
        uint32_t* record = _generations.record(id);
        return record[0] == generation && (generation & 1u) != 0 ? record : nullptr;
    }

    // The record (generation, signature) of a live handle of this world, or nullptr.
    uint32_t* recordOf(const Entity& e) { return e.world == this ? liveRecord(e.id, e.generation) : nullptr; }
    const uint32_t* recordOf(const Entity& e) const { return const_cast<World*>(this)->recordOf(e); }
    bool hasBit(const PoolBase& pool, EntityId id) const {
        return (_generations.record(id)[pool._signatureWord] & pool._signatureMask) != 0;
    }
    // Sets or clears `pool`'s bit in the signature of `id`, telling only the filters whose verdict
    // turns: those that exclude the type lose it on an add, those that include it gain it if the
    // rest of the signature matches (and the reverse on a delete).
    [[gnu::always_inline]] void markAdded(const PoolBase& pool, EntityId id, uint32_t* record, uint32_t word, uint32_t mask) {
        if (!pool._listened) [[likely]] {
            record[word] |= mask;
            return;
        }
        notifyAdded(pool, id, record, word, mask);
    }
    [[gnu::always_inline]] void markRemoved(const PoolBase& pool, EntityId id, uint32_t* record, uint32_t word, uint32_t mask) {
        if (!pool._listened) [[likely]] {
            record[word] &= ~mask;
            return;
        }
        notifyRemoved(pool, id, record, word, mask);
    }
    // A listening filter's verdict on a signature, its first word read from the listener.
    static bool verdict(const Listener& l, const uint32_t* record) {
        return l.first.accepts(record) && (!l.more || l.filter->matches(record));
    }
    // The filters' part, out of line: inlined into every access it made each caller spill.
    static void notifyAdded(const PoolBase& pool, EntityId id, uint32_t* record, uint32_t word, uint32_t mask);
    static void notifyRemoved(const PoolBase& pool, EntityId id, uint32_t* record, uint32_t word, uint32_t mask);
    void markAdded(const PoolBase& pool, EntityId id) {
        markAdded(pool, id, _generations.record(id), pool._signatureWord, pool._signatureMask);
    }
    void markRemoved(const PoolBase& pool, EntityId id) {
        markRemoved(pool, id, _generations.record(id), pool._signatureWord, pool._signatureMask);
    }
    [[noreturn]] static void throwDead(EntityId id, const char* what);
    [[noreturn]] static void throwNull();
    friend struct Entity;
    void acquireLock() { ++_locks; }
    void releaseLock();

    // Per id: the generation, odd while alive, bumped at create and at destroy, so no handle of an
    // earlier life (nor a dead handle taken during a walk) ever matches a later one; an id whose
    // generation wrapped to 0 is retired for good. Beside it the signature: a bit per pool.
    EntityTable _generations;
    std::vector<EntityId> _freeIds;
    std::vector<EntityId> _pendingFree;  // destroyed during a lock; reused once unlocked
    size_t _aliveCount = 0;
    std::vector<std::unique_ptr<PoolBase>> _pools;  // owned, in creation order
    std::vector<PoolBase*> _poolOrder;  // index = signature bit
    std::map<std::pair<std::vector<TypeIndex>, std::vector<TypeIndex>>, std::unique_ptr<FilterCore>> _filters;
    std::vector<FilterCore*> _filterByKey;  // by the type index of the typed filter
    int _locks = 0;
    bool _destroyed = false;
    PoolBase* _poolTable[MAX_TYPE_INDICES] = {};  // by type index, read by every access
};

// --- Entity and Filter members that need the world ---

inline bool Entity::isAlive() const { return world && world->isAlive(*this); }

template <class T>
inline T& Entity::get() const {
    if (!world) [[unlikely]]
        World::throwNull();
    return world->getOrAdd<T>(id, generation);
}

template <class T>
inline bool Entity::has() const {
    return world && world->has<T>(id, generation);
}

template <class T>
inline void Entity::del() const {
    if (world) world->del<T>(id, generation);
}

inline void Entity::destroy() const {
    if (world) world->destroy(*this);
}

inline size_t Entity::componentCount() const { return world ? world->componentCount(*this) : 0; }

inline std::vector<TypeIndex> Entity::componentTypes() const {
    return world ? world->componentTypes(*this) : std::vector<TypeIndex>{};
}

template <class... I, class... E>
Entity Filter<Inc<I...>, Exc<E...>>::entity(size_t index) const {
    return _world->handleOf(_core->idAt(index));
}

template <class... I, class... E>
bool Filter<Inc<I...>, Exc<E...>>::contains(const Entity& e) const {
    return _world->isAlive(e) && _core->contains(e.id);
}

}  // namespace entities

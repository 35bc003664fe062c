/*
 * Keeps three things in step as entities and components come and go: the generation and signature
 * of each id, the pools with the values, and the filters' lists. A component change flips one
 * signature bit and tells only the listening filters whose verdict turns. Pools take their bits in
 * creation order, so `_poolOrder` maps a bit back to its pool. While `_locks` is above zero,
 * destroyed ids wait in `_pendingFree` and sorting is refused.
 */
#include "entities/world.hpp"

#include <algorithm>

namespace entities {

Entity World::create() {
    if (_destroyed) throw std::logic_error("[World] Can't create an entity in a destroyed world");
    EntityId id;
    if (!_freeIds.empty()) {
        id = _freeIds.back();
        _freeIds.pop_back();
    } else {
        id = _generations.push();
    }
    // Even to odd marks the id alive: an id left at 2 comes back at 3, so handles from its life at
    // 1 don't match.
    const uint32_t generation = ++_generations[id];
    ++_aliveCount;
    return Entity{id, generation, this};
}

void World::destroy(const Entity& e) {
    if (!isAlive(e)) return;
    // Only the pools named by the signature; each erase clears its bit.
    for (size_t w = 1; w <= _generations.signatureWords(); ++w) {
        // The word is read again on each pass, since the erase clears the bit just handled. For w
        // = 1 and word 0b1010, ctz gives 1, then 3, so the pools at those indices drop the entity.
        while (const uint32_t word = _generations.record(e.id)[w]) {
            const uint32_t bit = static_cast<uint32_t>(__builtin_ctz(word));
            eraseComponent(*_poolOrder[(w - 1) * EntityTable::BITS_PER_WORD + bit], e.id);
        }
    }
    --_aliveCount;
    // The last odd generation wraps to 0 here; a further life would match handles of the first one,
    // so the id is retired instead of reused.
    if (++_generations[e.id] == 0) return;
    // Reusing the id during a walk could let the walk's list reach the new entity; wait.
    if (_locks > 0) _pendingFree.push_back(e.id);
    else _freeIds.push_back(e.id);
}

std::vector<Entity> World::entities() const {
    std::vector<Entity> out;
    out.reserve(_aliveCount);
    for (EntityId id = 0; id < _generations.size(); ++id)
        if (_generations[id] & 1u) out.push_back(handleOf(id));
    return out;
}

size_t World::componentCount(const Entity& e) const {
    if (!isAlive(e)) return 0;
    size_t n = 0;
    for (size_t w = 1; w <= _generations.signatureWords(); ++w)
        n += static_cast<size_t>(__builtin_popcount(_generations.record(e.id)[w]));
    return n;
}

std::vector<TypeIndex> World::componentTypes(const Entity& e) const {
    std::vector<TypeIndex> out;
    if (!isAlive(e)) return out;
    for (const PoolBase* pool : _poolOrder)
        if (hasBit(*pool, e.id)) out.push_back(pool->type());
    return out;
}

void World::deleteAll(PoolBase& pool) {
    if (!pool.locked()) {
        // Filters first, then the whole storage at once. Every entity a filter over the type lists
        // has it, so those filters empty at once; those that exclude it hear of each entity.
        for (const Listener& l : pool._includedBy) l.filter->clearUnlocked();
        for (size_t slot = 0; slot < pool.slotCount(); ++slot) {
            const EntityId id = pool.slotEntity(slot);
            uint32_t* record = _generations.record(id);
            // Cleared before the verdicts, since a filter that excludes the type can't accept the
            // record while the bit is set.
            record[pool._signatureWord] &= ~pool._signatureMask;
            for (const Listener& l : pool._excludedBy)
                if (verdict(l, record)) l.filter->enter(id);
        }
        pool.clear();
        return;
    }
    // During a walk the slots stay; each removal is marked.
    for (size_t slot = 0; slot < pool.slotCount(); ++slot)
        if (pool.slotLive(slot)) eraseComponent(pool, pool.slotEntity(slot));
}

PoolBase& World::poolNamed(const std::string& name) {
    const ComponentInfo* info = ComponentRegistry::find(name);
    if (!info) throw std::invalid_argument("[World] Unknown component type: " + name);
    if (PoolBase* pool = findPool(info->type)) return *pool;
    return addPool(info->makePool());
}

void* World::getOrAdd(const Entity& e, PoolBase& pool) {
    if (!isAlive(e)) throwDead(e.id, "add a component to");
    // A pool's signature word and mask follow its own world's creation order, so a foreign pool's
    // could point at another type's bit here.
    if (findPool(pool.type()) != &pool) throw std::logic_error("[World] Pool belongs to another world: " + pool.name());
    if (!hasBit(pool, e.id)) {
        bool revived = false;
        // Route through the typed add so values are default-initialised the same way.
        pool.insertSlot(e.id, revived);
        pool.resetValue(pool.slotOf(e.id), revived);
        markAdded(pool, e.id);
    }
    return pool.raw(e.id);
}

void World::copyComponent(const Entity& from, const Entity& to, TypeIndex type) {
    if (!from.isAlive() || !to.isAlive()) throw std::logic_error("[World] Can't copy a component between dead entities");
    PoolBase* source = from.world->findPool(type);
    if (!source || !source->has(from.id)) return;
    PoolBase* target = to.world->findPool(type);
    if (!target) target = &to.world->addPool(source->makeEmpty());
    // This add can grow the storage, and within one world source and target are the same pool, so
    // the source value is looked up by id afterwards. `dst` is null for flags and equals the
    // source when both handles name one entity; neither needs an assignment.
    void* dst = to.world->getOrAdd(to, *target);
    if (dst && dst != source->raw(from.id)) source->copyValue(from.id, dst);
}

void World::copyEntity(const Entity& from, const Entity& to) {
    for (TypeIndex type : from.componentTypes()) copyComponent(from, to, type);
}

FilterCore& World::filterCore(std::vector<PoolBase*> included, std::vector<PoolBase*> excluded) {
    // Order and repeats don't count: type numbers 5, 3, 5 give the key 3, 5, so such requests
    // share one filter.
    auto typesOf = [](const std::vector<PoolBase*>& pools) {
        std::vector<TypeIndex> types;
        for (const PoolBase* p : pools) types.push_back(p->type());
        std::sort(types.begin(), types.end());
        types.erase(std::unique(types.begin(), types.end()), types.end());
        return types;
    };
    auto key = std::make_pair(typesOf(included), typesOf(excluded));
    auto it = _filters.find(key);
    if (it != _filters.end()) return *it->second;

    auto core = std::make_unique<FilterCore>(*this, std::move(included), std::move(excluded));
    FilterCore& f = *core;
    // Registers the filter once even if a pool is listed twice; a second entry would repeat its
    // enter and leave calls.
    auto listen = [&f](std::vector<Listener>& listeners) {
        for (const Listener& l : listeners)
            if (l.filter == &f) return;
        listeners.push_back(Listener{&f, f._firstMask, !f._moreMasks.empty()});
    };
    for (PoolBase* p : f.included()) listen(p->_includedBy), p->heard();
    for (PoolBase* p : f.excluded()) listen(p->_excludedBy), p->heard();
    // Fill from the smallest included pool, in its storage order.
    PoolBase* smallest = *std::min_element(f.included().begin(), f.included().end(),
                                           [](PoolBase* a, PoolBase* b) { return a->count() < b->count(); });
    // A match has all the included types, so scanning one of their pools is enough. Slots emptied
    // during a walk are skipped.
    for (size_t slot = 0; slot < smallest->slotCount(); ++slot) {
        const EntityId id = smallest->slotEntity(slot);
        if (smallest->slotLive(slot) && f.matches(_generations.record(id))) f.insert(id);
    }
    _filters.emplace(std::move(key), std::move(core));
    return f;
}

PoolBase& World::addPool(std::unique_ptr<PoolBase> pool) {
    const TypeIndex type = pool->type();
    // The bit equals the pool's coming index in `_poolOrder`: the third pool gets bit 2. Callers
    // check `_poolTable` first, as a second pool of one type would replace the entry.
    _generations.placeBit(static_cast<uint32_t>(_poolOrder.size()), pool->_signatureWord, pool->_signatureMask);
    PoolBase& added = *pool;
    _pools.push_back(std::move(pool));
    _poolTable[type] = &added;
    _poolOrder.push_back(&added);
    return added;
}

// Excluding filters are asked before the bit is set. With A included and B excluded, adding B to
// an entity with A still finds a match and makes it leave; asked afterwards, the filter would keep
// the id.
void World::notifyAdded(const PoolBase& pool, EntityId id, uint32_t* record, uint32_t word, uint32_t mask) {
    for (const Listener& l : pool._excludedBy)
        if (verdict(l, record)) l.filter->leave(id);
    record[word] |= mask;
    for (const Listener& l : pool._includedBy)
        if (verdict(l, record)) l.filter->enter(id);
}

void World::notifyRemoved(const PoolBase& pool, EntityId id, uint32_t* record, uint32_t word, uint32_t mask) {
    for (const Listener& l : pool._includedBy)
        if (verdict(l, record)) l.filter->leave(id);
    // Including filters match only while the bit is set and excluding ones only once it is clear,
    // so the change sits between the loops.
    record[word] &= ~mask;
    for (const Listener& l : pool._excludedBy)
        if (verdict(l, record)) l.filter->enter(id);
}

// The entity must have the component: were the bit already clear, an excluding filter that lists
// the id would be told to enter it again.
void World::eraseComponent(PoolBase& pool, EntityId id) {
    markRemoved(pool, id);
    pool.erase(id);
}

void World::throwNull() { throw std::logic_error("[World] Can't get a component of the null entity"); }

void World::throwDead(EntityId id, const char* what) {
    throw std::logic_error(std::string("[World] Can't ") + what + " a dead entity (id " + std::to_string(id) + ")");
}

void World::sortPool(PoolBase& pool, const std::vector<EntityId>& order) {
    if (_locks > 0) throw std::logic_error("[World] Can't sort the pool " + pool.name() + " during a walk");
    // A pool sorted like itself is already in order, and sorting would rearrange the list being
    // read.
    if (&order != &pool._dense) pool.sortInto(order);
}

// Locks nest: with two walks open, the first release goes from 2 to 1 and the ids keep waiting;
// the second hands them over.
void World::releaseLock() {
    if (--_locks == 0 && !_pendingFree.empty()) {
        _freeIds.insert(_freeIds.end(), _pendingFree.begin(), _pendingFree.end());
        _pendingFree.clear();
    }
}

// Uses destroy() for each live id, so pools and filters hear of the removals in the usual way.
void World::destroyAll() {
    for (EntityId id = 0; id < _generations.size(); ++id)
        if (_generations[id] & 1u) destroy(handleOf(id));
    _destroyed = true;
}

}  // namespace entities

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
        id = static_cast<EntityId>(_generations.size());
        _generations.push_back(0);
    }
    const uint32_t generation = ++_generations[id];
    ++_aliveCount;
    return Entity{id, generation, this};
}

void World::destroy(const Entity& e) {
    if (!isAlive(e)) return;
    for (PoolBase* pool : _poolOrder)
        if (pool->has(e.id)) eraseComponent(*pool, e.id);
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
    for (const PoolBase* pool : _poolOrder) n += pool->has(e.id) ? 1 : 0;
    return n;
}

std::vector<TypeIndex> World::componentTypes(const Entity& e) const {
    std::vector<TypeIndex> out;
    if (!isAlive(e)) return out;
    for (const PoolBase* pool : _poolOrder)
        if (pool->has(e.id)) out.push_back(pool->type());
    return out;
}

void World::deleteAll(PoolBase& pool) {
    // Backwards, so that unlocked swap-removal only ever takes the last slot.
    for (size_t slot = pool.slotCount(); slot-- > 0;) {
        if (slot >= pool.slotCount()) continue;
        if (pool.slotLive(slot)) eraseComponent(pool, pool.slotEntity(slot));
    }
}

PoolBase& World::poolNamed(const std::string& name) {
    const ComponentInfo* info = ComponentRegistry::find(name);
    if (!info) throw std::invalid_argument("[World] Unknown component type: " + name);
    if (PoolBase* pool = findPool(info->type)) return *pool;
    return addPool(info->makePool());
}

void* World::getOrAdd(const Entity& e, PoolBase& pool) {
    if (!isAlive(e)) throwDead(e, "add a component to");
    if (findPool(pool.type()) != &pool) throw std::logic_error("[World] Pool belongs to another world: " + pool.name());
    if (!pool.has(e.id)) {
        bool revived = false;
        // Route through the typed add so values are default-initialised the same way.
        pool.insertSlot(e.id, revived);
        pool.resetValue(pool.slotOf(e.id), revived);
        notify(pool.type(), e.id);
    }
    return pool.raw(e.id);
}

void World::copyComponent(const Entity& from, const Entity& to, TypeIndex type) {
    if (!from.isAlive() || !to.isAlive()) throw std::logic_error("[World] Can't copy a component between dead entities");
    PoolBase* source = from.world->findPool(type);
    if (!source || !source->has(from.id)) return;
    PoolBase* target = to.world->findPool(type);
    if (!target) target = &to.world->addPool(source->makeEmpty());
    void* dst = to.world->getOrAdd(to, *target);
    if (dst && dst != source->raw(from.id)) source->copyValue(from.id, dst);
}

void World::copyEntity(const Entity& from, const Entity& to) {
    for (TypeIndex type : from.componentTypes()) copyComponent(from, to, type);
}

FilterCore& World::filterCore(std::vector<PoolBase*> included, std::vector<PoolBase*> excluded) {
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
    for (const auto* list : {&f.included(), &f.excluded()})
        for (PoolBase* p : *list) {
            auto& listeners = _filtersByType[p->type()];
            if (std::find(listeners.begin(), listeners.end(), &f) == listeners.end()) listeners.push_back(&f);
        }
    // Fill from the smallest included pool, in its storage order.
    PoolBase* smallest = *std::min_element(f.included().begin(), f.included().end(),
                                           [](PoolBase* a, PoolBase* b) { return a->count() < b->count(); });
    for (size_t slot = 0; slot < smallest->slotCount(); ++slot)
        if (smallest->slotLive(slot)) f.reevaluate(smallest->slotEntity(slot));
    _filters.emplace(std::move(key), std::move(core));
    return f;
}

PoolBase& World::addPool(std::unique_ptr<PoolBase> pool) {
    const TypeIndex type = pool->type();
    if (type >= _pools.size()) {
        _pools.resize(type + 1);
        _filtersByType.resize(type + 1);
    }
    _pools[type] = std::move(pool);
    _poolOrder.push_back(_pools[type].get());
    return *_pools[type];
}

void World::eraseComponent(PoolBase& pool, EntityId id) {
    pool.erase(id);
    notify(pool.type(), id);
}

void World::throwDead(const Entity& e, const char* what) {
    throw std::logic_error(std::string("[World] Can't ") + what + " a dead entity (id " + std::to_string(e.id) + ")");
}

void World::sortPool(PoolBase& pool, const std::vector<EntityId>& order) {
    if (_locks > 0) throw std::logic_error("[World] Can't sort the pool " + pool.name() + " during a walk");
    if (&order != &pool._dense) pool.sortInto(order);
}

void World::releaseLock() {
    if (--_locks == 0 && !_pendingFree.empty()) {
        _freeIds.insert(_freeIds.end(), _pendingFree.begin(), _pendingFree.end());
        _pendingFree.clear();
    }
}

void World::destroyAll() {
    for (EntityId id = 0; id < _generations.size(); ++id)
        if (_generations[id] & 1u) destroy(handleOf(id));
    _destroyed = true;
}

}  // namespace entities

#include "entities/filter.hpp"

#include "entities/world.hpp"

namespace entities {

FilterCore::FilterCore(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded)
    : _world(&world), _included(std::move(included)), _excluded(std::move(excluded)), _alignment(_included.size()) {}

uint8_t FilterCore::includedIndexOf(TypeIndex type) const {
    for (size_t j = 0; j < _included.size(); ++j)
        if (_included[j]->type() == type) return static_cast<uint8_t>(j);
    throw std::logic_error("[Filter] Type is not included");
}

void FilterCore::lock() {
    ++_locks;
    for (PoolBase* p : _included) p->lock();
    _world->acquireLock();
    if (_locks == 1) refreshAlignment();
}

void FilterCore::unlock() {
    if (_locks <= 0) throw std::logic_error("[Filter] Unlock without a lock");
    if (--_locks == 0) {
        _alignedMask = 0;
        if (!_pending.empty()) {
            auto pending = std::move(_pending);
            _pending.clear();
            for (EntityId id : pending) reevaluate(id);
        }
    }
    for (PoolBase* p : _included) p->unlock();
    _world->releaseLock();
}

// Neither the list nor the locked pools reorder during a walk (appends leave prefixes alone), so
// a match checked here holds until the last unlock. Checks resume where they stopped unless a
// removal reordered either side; a mismatch stops the check at once.
void FilterCore::refreshAlignment() {
    _alignedMask = 0;
    const size_t n = _entities.size();
    for (size_t j = 0; j < _included.size() && j < 32; ++j) {
        const PoolBase& pool = *_included[j];
        Alignment& a = _alignment[j];
        if (a.poolVersion != pool.orderVersion() || a.filterVersion != _orderVersion) {
            a = Alignment{pool.orderVersion(), _orderVersion, 0, true};
        }
        if (!a.ok) continue;
        // Slots still in a lock's side list (another walk grew the pool) go through the slot table.
        if (pool._dense.size() < n || pool.contiguousSlots() < n) continue;
        for (size_t i = a.checked; i < n; ++i) {
            if (pool._dense[i] != _entities[i]) {
                a.ok = false;
                break;
            }
        }
        if (!a.ok) continue;
        a.checked = n;
        _alignedMask |= 1u << j;
    }
}

bool FilterCore::matches(EntityId id) const {
    for (const PoolBase* p : _included)
        if (!p->has(id)) return false;
    for (const PoolBase* p : _excluded)
        if (p->has(id)) return false;
    return true;
}

void FilterCore::reevaluate(EntityId id) {
    const bool match = matches(id);
    if (match != contains(id)) {
        if (match) insert(id);
        else erase(id);
    }
}

void FilterCore::insert(EntityId id) {
    if (id >= _index.size()) _index.resize(static_cast<size_t>(id) + 1, NONE);
    _index[id] = static_cast<uint32_t>(_entities.size());
    _entities.push_back(id);
}

void FilterCore::erase(EntityId id) {
    const uint32_t at = _index[id];
    const EntityId last = _entities.back();
    _entities[at] = last;
    _index[last] = at;
    _entities.pop_back();
    _index[id] = NONE;
    ++_orderVersion;
}

}  // namespace entities

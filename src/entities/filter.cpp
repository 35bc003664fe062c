#include "entities/filter.hpp"

#include <algorithm>

#include "entities/world.hpp"

namespace entities {

FilterCore::FilterCore(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded)
    : _world(&world), _included(std::move(included)), _excluded(std::move(excluded)), _alignment(_included.size()) {
    std::vector<SignatureMask> masks;
    auto maskOf = [&masks](uint32_t word) -> SignatureMask& {
        for (SignatureMask& m : masks)
            if (m.word == word) return m;
        masks.push_back(SignatureMask{word, 0, 0});
        return masks.back();
    };
    for (const PoolBase* p : _included) maskOf(p->_signatureWord).included |= p->_signatureMask;
    for (const PoolBase* p : _excluded) maskOf(p->_signatureWord).excluded |= p->_signatureMask;
    std::stable_sort(masks.begin(), masks.end(),
                     [](const SignatureMask& a, const SignatureMask& b) { return (a.included != 0) > (b.included != 0); });
    _firstMask = masks.front();  // a filter includes at least one type
    _moreMasks.assign(masks.begin() + 1, masks.end());
}

void FilterCore::growIndex(EntityId id) { _index.resize(static_cast<size_t>(id) + 1, NONE); }

void FilterCore::clearUnlocked() {
    if (_entities.empty()) return;
    for (EntityId id : _entities) _index[id] = NONE;
    _entities.clear();
    ++_orderVersion;
}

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
        _accessMask = 0;
        if (!_pending.empty()) applyPending();
    }
    for (PoolBase* p : _included) p->unlock();
    _world->releaseLock();
}

// Neither the list nor the locked pools reorder during a walk (appends leave prefixes alone), so
// a match checked here holds until the last unlock. Checks resume where they stopped unless a
// removal reordered either side; a mismatch stops the check at once.
void FilterCore::refreshAlignment() {
    _accessMask = 0;
    const size_t n = _entities.size();
    for (size_t j = 0; j < _included.size() && j < FAST_POOLS; ++j) {
        const PoolBase& pool = *_included[j];
        if (pool.contiguousSlots() == pool.slotCount()) _accessMask |= 1u << (FAST_POOLS + j);
        Alignment& a = _alignment[j];
        if (a.poolVersion != pool.orderVersion() || a.filterVersion != _orderVersion) {
            a = Alignment{pool.orderVersion(), _orderVersion, 0, true};
        }
        if (!a.ok) continue;
        // Slots still in a lock's side list (another walk grew the pool) go through the pool.
        if (pool._dense.size() < n || pool.contiguousSlots() < n) continue;
        for (size_t i = a.checked; i < n; ++i) {
            if (pool._dense[i] != _entities[i]) {
                a.ok = false;
                break;
            }
        }
        if (!a.ok) continue;
        a.checked = n;
        _accessMask |= 1u << j;
    }
}

// Unlocked, so nothing defers; the list keeps its capacity for the next walk. An entity destroyed
// during the walk has an empty signature and leaves; its id is not reused before this runs.
void FilterCore::applyPending() {
    // A walk that removed every component of a type the filter reads (events handled and deleted)
    // leaves nothing that matches: the list empties at once.
    for (const PoolBase* p : _included) {
        if (p->count() == 0) {
            for (EntityId id : _pending) _index[id] &= ~PENDING;
            _pending.clear();
            clearUnlocked();
            return;
        }
    }
    for (size_t k = 0; k < _pending.size(); ++k) {
        const EntityId id = _pending[k];
        _index[id] &= ~PENDING;
        const bool match = matches(_world->_generations.record(id));
        if (match != contains(id)) {
            if (match) insert(id);
            else erase(id);
        }
    }
    _pending.clear();
}

}  // namespace entities

#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "entities/append.hpp"
#include "entities/colored_allocator.hpp"
#include "entities/type_index.hpp"

namespace entities {

using EntityId = uint32_t;

class World;
class FilterCore;
struct Entity;

// Bits of one signature word that must be set (included) and clear (excluded).
struct SignatureMask {
    uint32_t word = 0;
    uint32_t included = 0;
    uint32_t excluded = 0;
    bool accepts(const uint32_t* record) const {
        const uint32_t bits = record[word];
        return (bits & included) == included && (bits & excluded) == 0;
    }
};

// A filter that hears a pool's changes, with the filter's first signature word beside it: most
// changes concern filters that reject the entity on that word, and those are passed over without
// reading the filter.
struct Listener {
    FilterCore* filter = nullptr;
    SignatureMask first;
    bool more = false;  // the filter tests further words
};

// Sparse set of one component type: a dense list of entity ids (and, for data components, a dense
// array of values in the same order) plus an id-indexed table of dense slots.
//
// While the pool is locked (a filter over it is being walked) no component moves in storage: a
// deleted component keeps its slot, marked as removed, and an added one that would make the value
// array grow goes to a side list whose elements never move. The slots are compacted and the side
// list joins the array when the last lock ends, so references taken during a walk stay valid.
class PoolBase {
public:
    static constexpr uint32_t REMOVED_BIT = 0x80000000u;
    static constexpr uint32_t SLOT_MASK = 0x7fffffffu;
    static constexpr uint32_t NO_SLOT = 0xffffffffu;

    PoolBase(TypeIndex type, std::string name) : _type(type), _name(std::move(name)) {}
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    TypeIndex type() const { return _type; }
    const std::string& name() const { return _name; }
    virtual const std::type_info& typeInfo() const = 0;
    // True for flag components: membership only, no stored value.
    virtual bool isFlag() const = 0;

    bool has(EntityId id) const { return id < _sparse.size() && (_sparse[id] & REMOVED_BIT) == 0; }
    // Slot of a present (or removed-but-not-yet-compacted) component.
    uint32_t slotOf(EntityId id) const { return _sparse[id] & SLOT_MASK; }

    // Number of live components.
    size_t count() const { return _dense.size() - _marked; }
    // Slots in storage, removed-but-not-compacted ones included; iterate with slotEntity/slotLive.
    size_t slotCount() const { return _dense.size(); }
    EntityId slotEntity(size_t slot) const { return _dense[slot]; }
    bool slotLive(size_t slot) const { return has(_dense[slot]); }

    bool locked() const { return _locks > 0; }
    void lock() {
        ++_locks;
        _plain = false;
    }
    // The last unlock compacts the slots removed and joins the values added during the walks.
    void unlock() {
        if (--_locks > 0) return;
        _plain = !_listened;
        if (_unsettled) settle();
    }

    // Type-erased access for generic tools (snapshots, copying, debugging).
    // Pointer to the component value, or nullptr for flags.
    virtual void* raw(EntityId id) = 0;
    virtual const void* raw(EntityId id) const = 0;
    // An empty pool of the same component type (for another world).
    virtual std::unique_ptr<PoolBase> makeEmpty() const = 0;
    // Copies this pool's value of `id` into `dst`, which must point at a value of the same type.
    virtual void copyValue(EntityId id, void* dst) const = 0;

    // Bumped whenever a swap-removal reorders the dense list (filters cache alignment by it).
    uint64_t orderVersion() const { return _orderVersion; }
    // Slots [0, n) whose values lie in the main array (the rest wait in the side list of a lock).
    virtual size_t contiguousSlots() const = 0;

protected:
    // Makes room for `id` and returns its slot; revives a removed slot in place.
    // `revived` tells the caller to reset the value instead of appending one.
    uint32_t insertSlot(EntityId id, bool& revived) {
        uint32_t& entry = entryFor(id);
        revived = entry != NO_SLOT;
        if (revived) [[unlikely]]
            return revive(entry);
        return appendSlot(entry, id);
    }
    [[gnu::always_inline]] uint32_t appendSlot(uint32_t& entry, EntityId id) {
        entry = static_cast<uint32_t>(_dense.size());
        append(_dense, id);
        return entry;
    }
    // The sparse entry of `id`, made on first use.
    uint32_t& entryFor(EntityId id) {
        if (id >= _sparse.size()) [[unlikely]]
            growSparse(id);
        return _sparse[id];
    }
    // An entry removed during a lock, its slot still there.
    uint32_t revive(uint32_t& entry) {
        entry &= SLOT_MASK;
        --_marked;
        return entry;
    }

    // Starts removing a present component; false when the pool is locked and the slot was only
    // marked (compacted later), true when the caller must detach it now.
    bool beginErase(EntityId id) {
        if (_locks > 0) [[unlikely]] {
            markRemoved(id);
            return false;
        }
        return true;
    }

    // Index bookkeeping of a swap-removal while marks may remain (compaction at the last unlock).
    // Returns the slot that must receive the last value, or NO_SLOT when the removed slot was the
    // last one.
    uint32_t detach(EntityId id) {
        const uint32_t entry = _sparse[id];
        const uint32_t slot = entry & SLOT_MASK;
        if (entry & REMOVED_BIT) --_marked;
        const uint32_t last = static_cast<uint32_t>(_dense.size() - 1);
        uint32_t target = NO_SLOT;
        if (slot != last) {
            const EntityId moved = _dense[last];
            _dense[slot] = moved;
            // Keep its removed mark; with no marks at all a plain store spares reading a cold entry.
            _sparse[moved] = _marked == 0 ? slot : (_sparse[moved] & REMOVED_BIT) | slot;
            target = slot;
        }
        _dense.pop_back();
        _sparse[id] = NO_SLOT;
        ++_orderVersion;
        return target;
    }

    [[gnu::noinline]] void growSparse(EntityId id) { _sparse.resize(static_cast<size_t>(id) + 1, NO_SLOT); }
    [[gnu::noinline]] void markRemoved(EntityId id) {
        _sparse[id] |= REMOVED_BIT;
        ++_marked;
        append(_pendingRemovals, id);
        _unsettled = true;
    }

    bool markedRemoved(EntityId id) const {
        return id < _sparse.size() && _sparse[id] != NO_SLOT && (_sparse[id] & REMOVED_BIT) != 0;
    }

    // Forgets every slot at once (the values are the typed pool's to drop).
    void clearSlots() {
        for (EntityId id : _dense) _sparse[id] = NO_SLOT;
        _dense.clear();
        _pendingRemovals.clear();
        _marked = 0;
        ++_orderVersion;
    }

    // Puts the components of `order`'s entities first, in that order (ids the pool lacks are
    // skipped); the rest keep their relative order after them. The caller checked !locked().
    void sortInto(const std::vector<EntityId>& order) {
        std::vector<uint32_t> fromSlot;  // new slot -> old slot
        fromSlot.reserve(_dense.size());
        std::vector<char> taken(_dense.size(), 0);
        for (EntityId id : order) {
            if (!has(id)) continue;
            const uint32_t slot = slotOf(id);
            if (taken[slot]) continue;  // a repeated id
            taken[slot] = 1;
            fromSlot.push_back(slot);
        }
        for (uint32_t slot = 0; slot < _dense.size(); ++slot)
            if (!taken[slot]) fromSlot.push_back(slot);
        std::vector<EntityId> dense(_dense.size());
        for (size_t to = 0; to < fromSlot.size(); ++to) {
            dense[to] = _dense[fromSlot[to]];
            _sparse[dense[to]] = static_cast<uint32_t>(to);
        }
        _dense = std::move(dense);
        permuteValues(fromSlot);
        ++_orderVersion;
    }

    // Rearranges the values so that new slot i holds what old slot fromSlot[i] held.
    virtual void permuteValues(const std::vector<uint32_t>& fromSlot) = 0;
    // Removes a present component (typed pools do it inline).
    virtual void erase(EntityId id) = 0;
    // Drops every component of an unlocked pool.
    virtual void clear() = 0;
    // Gives a freshly inserted slot its default value (appended, or reset in place when revived).
    virtual void resetValue(uint32_t slot, bool revived) = 0;
    // At the last unlock: joins the side list to the array and compacts the removed slots.
    virtual void settle() = 0;

    friend class World;
    friend class FilterCore;

    bool _unsettled = false;  // a walk left removed slots or a side list behind
    std::vector<EntityId> _pendingRemovals;

    // Shared with the typed pools, whose hot paths are inline.
    TypeIndex _type;
    std::string _name;
    std::vector<uint32_t> _sparse;
    std::vector<EntityId> _dense;
    size_t _marked = 0;  // entries carrying REMOVED_BIT
    uint64_t _orderVersion = 0;
    int _locks = 0;

    // Set by the owning world: this pool's bit in its entities' signatures, and the filters whose
    // verdict its changes can alter.
    uint32_t _signatureWord = 0;
    uint32_t _signatureMask = 0;
    std::vector<Listener> _includedBy;
    std::vector<Listener> _excludedBy;
    bool _listened = false;  // either list is non-empty
    // Neither heard by a filter nor locked: an add or delete is the sparse set's alone.
    bool _plain = true;
    void heard() {
        _listened = true;
        _plain = false;
    }
};

template <class T>
inline constexpr bool isFlagComponent = std::is_empty_v<T>;

template <class T>
class Pool final : public PoolBase {
    static_assert(std::is_default_constructible_v<T>, "components need default field values");

public:
    using PoolBase::PoolBase;

    const std::type_info& typeInfo() const override { return typeid(T); }
    bool isFlag() const override { return isFlagComponent<T>; }

    // Adds a default-valued component; the caller checked !has(id). Outside walks no slot is
    // marked removed and there is no side list, so the value is simply appended.
    T& add(EntityId id) {
        uint32_t& entry = entryFor(id);
        if (locked()) [[unlikely]]
            return addDuringWalk(id);
        appendSlot(entry, id);
        if constexpr (isFlagComponent<T>) return _flag;
        else return appendDefault(_data);
    }

    // add() of an unlocked pool.
    T& addUnlocked(EntityId id) {
        appendSlot(entryFor(id), id);
        if constexpr (isFlagComponent<T>) return _flag;
        else return appendDefault(_data);
    }

    // Removes a present component; the caller checked has(id).
    void remove(EntityId id) {
        if (!beginErase(id)) return;
        removeUnlocked(id);
    }
    // remove() of an unlocked pool.
    void removeUnlocked(EntityId id) {
        const uint32_t slot = _sparse[id];
        _sparse[id] = NO_SLOT;
        EntityId* hole = _dense.data() + slot;
        EntityId* last = &_dense.back();
        if (hole != last) {  // the last component fills the hole
            const EntityId moved = *last;
            *hole = moved;
            _sparse[moved] = slot;
            ++_orderVersion;
            if constexpr (!isFlagComponent<T>) _data[slot] = std::move(_data.back());
        }
        _dense.pop_back();
        if constexpr (!isFlagComponent<T>) _data.pop_back();
    }

    // Value of a present component (or of a removed one still in its slot during a lock).
    T& get(EntityId id) { return atSlot(slotOf(id)); }
    const T& get(EntityId id) const { return const_cast<Pool*>(this)->atSlot(slotOf(id)); }

    // get() out of line and free of side effects: a walk whose list is aligned with the pool
    // then keeps its loop small enough for the compiler to split it by the alignment check.
    [[gnu::noinline, gnu::pure]] T& getOutOfLine(EntityId id) { return atSlot(slotOf(id)); }

    T& atSlot(uint32_t slot) {
        if constexpr (isFlagComponent<T>) {
            (void)slot;
            return _flag;
        } else {
            // Without a side list every slot lies in the array (one test instead of a bounds check).
            if (_overflow.size == 0 || slot < _data.size()) [[likely]]
                return _data[slot];
            return overflowAt(slot);
        }
    }

    // Value of a slot below contiguousSlots(), without the side-list check (hot walks).
    T& atContiguousSlot(uint32_t slot) {
        if constexpr (isFlagComponent<T>) {
            (void)slot;
            return _flag;
        } else {
            return _data[slot];
        }
    }
    size_t contiguousSlots() const override {
        if constexpr (isFlagComponent<T>) return slotCount();
        else return _data.size();
    }

    void* raw(EntityId id) override {
        if constexpr (isFlagComponent<T>) {
            (void)id;
            return nullptr;
        } else {
            return &get(id);
        }
    }
    const void* raw(EntityId id) const override { return const_cast<Pool*>(this)->raw(id); }

    std::unique_ptr<PoolBase> makeEmpty() const override { return std::make_unique<Pool<T>>(type(), name()); }

    void copyValue(EntityId id, void* dst) const override {
        if constexpr (!isFlagComponent<T>) *static_cast<T*>(dst) = get(id);
        else (void)id, (void)dst;
    }

protected:
    void erase(EntityId id) override { remove(id); }
    void clear() override {
        clearSlots();
        if constexpr (!isFlagComponent<T>) _data.clear();
    }
    void settle() override {
        _unsettled = false;
        joinOverflow();
        if (count() == 0) {  // the walks removed every component: no swaps needed
            clear();
            return;
        }
        // Unlocked, so erasing adds nothing to the list; it keeps its capacity for the next walk.
        for (size_t k = 0; k < _pendingRemovals.size(); ++k) {
            const EntityId id = _pendingRemovals[k];
            if (markedRemoved(id)) removeNow(id);  // skips re-added ones and duplicates
        }
        _pendingRemovals.clear();
    }
    // Removes a marked component at compaction.
    void removeNow(EntityId id) {
        const size_t last = slotCount() - 1;
        const uint32_t target = detach(id);
        if constexpr (!isFlagComponent<T>) {
            if (target != NO_SLOT) _data[target] = std::move(_data[last]);
            _data.pop_back();
        } else {
            (void)last, (void)target;
        }
    }
    void permuteValues(const std::vector<uint32_t>& fromSlot) override {
        if constexpr (!isFlagComponent<T>) {
            Values data(_data.get_allocator());
            data.reserve(_data.size());
            for (uint32_t from : fromSlot) data.push_back(std::move(_data[from]));
            _data = std::move(data);
        } else {
            (void)fromSlot;
        }
    }
    void resetValue(uint32_t slot, bool revived) override {
        if (revived) reset(slot);
        else append();
    }
    void joinOverflow() {
        if constexpr (!isFlagComponent<T>) {
            if (_overflow.size == 0) return;
            const size_t needed = _data.size() + _overflow.size;
            if (needed > _data.capacity()) _data.reserve(std::max(needed, 2 * _data.capacity()));
            for (size_t k = 0; k < _overflow.size; ++k) _data.push_back(std::move(_overflow[k]));
            _overflow.clear();
        }
    }

private:
    // Out of line and free of side effects, so the walks around the accessors stay small and the
    // compiler may still hoist their checks.
    [[gnu::noinline, gnu::pure]] T& overflowAt(uint32_t slot) { return _overflow[slot - _data.size()]; }

    // A new value at the end of the slots; while locked, growing the array would move every value.
    // Outside walks there is no side list.
    T& append() {
        if (!locked()) [[likely]] {
            if constexpr (isFlagComponent<T>) return _flag;
            else return appendDefault(_data);
        }
        return appendLocked();
    }
    [[gnu::noinline]] T& addDuringWalk(EntityId id) {
        bool revived = false;
        const uint32_t slot = insertSlot(id, revived);
        return revived ? reset(slot) : appendLocked();
    }
    T& appendLocked() {
        if constexpr (isFlagComponent<T>) {
            return _flag;
        } else {
            if (_overflow.size == 0 && _data.size() < _data.capacity()) return _data.emplace_back();
            _unsettled = true;
            return _overflow.append();
        }
    }
    // A revived slot's fresh default value.
    [[gnu::noinline]] T& reset(uint32_t slot) {
        if constexpr (!isFlagComponent<T>) atSlot(slot) = T{};
        return atSlot(slot);
    }

    // Values that never move once made: fixed-size chunks of default-valued slots.
    struct Overflow {
        static constexpr size_t SHIFT = 8;
        static constexpr size_t MASK = (size_t{1} << SHIFT) - 1;
        std::vector<std::unique_ptr<T[]>> chunks;
        size_t size = 0;
        T& append() {
            if ((size & MASK) == 0 && (size >> SHIFT) == chunks.size()) chunks.push_back(std::make_unique<T[]>(MASK + 1));
            T& value = chunks[size >> SHIFT][size & MASK];
            ++size;
            return value;
        }
        T& operator[](size_t k) { return chunks[k >> SHIFT][k & MASK]; }
        void clear() {
            chunks.clear();
            size = 0;
        }
    };
    struct NoFlag {};
    using Values = std::vector<T, ColoredAllocator<T>>;
    Values _data{ColoredAllocator<T>(type())};  // empty for flags
    // Slots from _data.size() on, added while locked (none for flags).
    [[no_unique_address]] std::conditional_t<isFlagComponent<T>, NoFlag, Overflow> _overflow;
    [[no_unique_address]] std::conditional_t<isFlagComponent<T>, T, NoFlag> _flag{};
};

}  // namespace entities

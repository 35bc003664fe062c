#pragma once

#include <atomic>
#include <cstdint>

namespace entities {

using TypeIndex = uint32_t;

// Type numbers stay below this, so a world's pool table covers every one without a bounds check.
inline constexpr TypeIndex MAX_TYPE_INDICES = 4096;

namespace detail {
// Never a type's number: pool tables hold nothing there, so a type not yet numbered finds no pool.
inline constexpr TypeIndex NO_TYPE_INDEX = 0;
TypeIndex nextTypeIndex();
// Hands `slot` a number unless another thread did first; returns the slot's number.
TypeIndex assignTypeIndex(std::atomic<TypeIndex>& slot);
// Constant-initialised, so it is safe to read during static initialisation.
template <class T>
inline std::atomic<TypeIndex> typeIndexSlot{NO_TYPE_INDEX};
}  // namespace detail

// A small dense number per component type, handed out on first use; pools and filters are
// indexed by it.
template <class T>
TypeIndex typeIndexOf() {
    const TypeIndex index = detail::typeIndexSlot<T>.load(std::memory_order_acquire);
    if (index != detail::NO_TYPE_INDEX) [[likely]]
        return index;
    return detail::assignTypeIndex(detail::typeIndexSlot<T>);
}

// The number if T has one already, else NO_TYPE_INDEX (whose table entries are empty): no pool of T
// can exist without a number, so look-ups that must not create anything skip the first-use check.
template <class T>
TypeIndex knownTypeIndexOf() {
    return detail::typeIndexSlot<T>.load(std::memory_order_relaxed);
}

}  // namespace entities

#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace entities {

// Allocates a pool's value array at an offset of its own within a page. Large arrays come from
// whole pages, so without it every pool's values start at the same page offset, and a walk that
// reads one pool and writes another stalls on loads 4 KiB apart from earlier stores (the core takes
// them for the same address until it checks the full one).
template <class T>
struct ColoredAllocator {
    using value_type = T;
    static constexpr size_t LINE = 64;
    static constexpr size_t COLORS = 4096 / LINE;

    ColoredAllocator() = default;
    // A colour per component type: distinct for the first COLORS - 1 types, never 0.
    explicit ColoredAllocator(uint32_t type) : offset(LINE * (1 + (size_t{type} * 29) % (COLORS - 1))) {}
    template <class U>
    ColoredAllocator(const ColoredAllocator<U>& other) : offset(other.offset) {}

    T* allocate(size_t n) {
        char* raw = static_cast<char*>(::operator new(n * sizeof(T) + offset, std::align_val_t{ALIGN}));
        return reinterpret_cast<T*>(raw + offset);
    }
    void deallocate(T* p, size_t n) {
        (void)n;
        ::operator delete(reinterpret_cast<char*>(p) - offset, std::align_val_t{ALIGN});
    }

    template <class U>
    bool operator==(const ColoredAllocator<U>& other) const {
        return offset == other.offset;
    }

    // The colour follows the array when a vector is moved or swapped.
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    static constexpr size_t ALIGN = alignof(T) > LINE ? alignof(T) : LINE;
    size_t offset = 0;  // a multiple of LINE, so of alignof(T) up to LINE
};

}  // namespace entities

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/pool.hpp"

namespace entities {

// One record per entity id: its generation, then its signature, a bit per pool of the world
// (set while the entity has that component). Records have a power-of-two size, so the generation
// checked by every access and the signature a filter tests share one cache line. `table[id]` is
// the generation; `record(id)[word]` a signature word.
class EntityTable {
public:
    static constexpr uint32_t BITS_PER_WORD = 32;

    size_t size() const { return _count; }
    uint32_t& operator[](EntityId id) { return _words[static_cast<size_t>(id) << _shift]; }
    uint32_t operator[](EntityId id) const { return _words[static_cast<size_t>(id) << _shift]; }
    uint32_t* record(EntityId id) { return _words.data() + (static_cast<size_t>(id) << _shift); }
    const uint32_t* record(EntityId id) const { return _words.data() + (static_cast<size_t>(id) << _shift); }

    // Signature words per record (word 0 is the generation).
    size_t signatureWords() const { return (size_t{1} << _shift) - 1; }
    // Word and bit of the pool with world-local number `bit`, growing the records when needed.
    void placeBit(uint32_t bit, uint32_t& word, uint32_t& mask) {
        word = 1 + bit / BITS_PER_WORD;
        mask = 1u << (bit % BITS_PER_WORD);
        if (word > signatureWords()) widen(word);
    }

    // A new id with generation 0 and an empty signature.
    EntityId push() {
        _words.resize(_words.size() + (size_t{1} << _shift), 0);
        return static_cast<EntityId>(_count++);
    }

    bool emptySignature(EntityId id) const {
        const uint32_t* r = record(id);
        for (size_t w = 1; w <= signatureWords(); ++w)
            if (r[w]) return false;
        return true;
    }

private:
    // Re-lays every record out with room for `words` signature words (rare: once per 32 pools).
    void widen(size_t words) {
        uint32_t shift = _shift;
        while ((size_t{1} << shift) - 1 < words) ++shift;
        std::vector<uint32_t> wider(_count << shift, 0);
        const size_t oldSize = size_t{1} << _shift;
        for (size_t id = 0; id < _count; ++id)
            for (size_t w = 0; w < oldSize; ++w) wider[(id << shift) + w] = _words[(id << _shift) + w];
        _words = std::move(wider);
        _shift = shift;
    }

    std::vector<uint32_t> _words;
    size_t _count = 0;
    uint32_t _shift = 1;  // records of 2 words: room for 32 pools
};

}  // namespace entities

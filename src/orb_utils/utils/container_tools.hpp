#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/random.hpp"
#include "orb_utils/utils/none.hpp"

namespace orb_utils::detail {
template <class C>
concept Sequence = requires(const C& c) {
    std::size(c);
    c[0];
} && !requires { typename C::mapped_type; };
template <class M>
concept Map = requires { typename M::mapped_type; };
}  // namespace orb_utils::detail

// Total helpers over sequences (std::vector, std::array, ...) and maps (std::map, std::unordered_map):
// they take a fallback instead of failing. Every form also accepts a pointer to the container,
// where a null pointer is "none". Loops run from the first element to the last.
struct ContainerTools {
    template <class C>
    using Element = std::remove_cvref_t<decltype(*std::begin(std::declval<C&>()))>;

    // --- element access ---

    template <orb_utils::detail::Sequence C, class T>
    static auto At(const C& list, long long index, const T& fallback) -> Element<C> {
        if (index < 0 || index >= static_cast<long long>(std::size(list))) return fallback;
        return list[static_cast<size_t>(index)];
    }
    template <orb_utils::detail::Sequence C, class T>
    static auto At(const C* list, long long index, const T& fallback) -> Element<C> {
        return list ? At(*list, index, fallback) : Element<C>(fallback);
    }

    // Map form: value for key, or the fallback.
    template <orb_utils::detail::Map M, class K, class T>
    static auto At(const M& map, const K& key, const T& fallback) -> typename M::mapped_type {
        const auto it = map.find(key);
        return it == map.end() ? typename M::mapped_type(fallback) : it->second;
    }
    template <orb_utils::detail::Map M, class K, class T>
    static auto At(const M* map, const K& key, const T& fallback) -> typename M::mapped_type {
        return map ? At(*map, key, fallback) : typename M::mapped_type(fallback);
    }

    // Element at a uniformly random index (engine random, upper bound exclusive).
    template <orb_utils::detail::Sequence C, class T>
    static auto AtRandom(const C& list, const T& fallback) -> Element<C> {
        const size_t n = std::size(list);
        if (n == 0) return fallback;
        return list[static_cast<size_t>(engine::Random::range(0, static_cast<int>(n)))];
    }
    template <orb_utils::detail::Sequence C, class T>
    static auto AtRandom(const C* list, const T& fallback) -> Element<C> {
        return list ? AtRandom(*list, fallback) : Element<C>(fallback);
    }

    template <class C, class T>
    static auto Last(const C& list, const T& fallback) -> Element<C> {
        return std::empty(list) ? Element<C>(fallback) : list.back();
    }

    // Removes and returns the last element, or the fallback when empty.
    template <class C, class T>
    static auto Pop(C& list, const T& fallback) -> Element<C> {
        if (std::empty(list)) return fallback;
        Element<C> last = std::move(list.back());
        list.pop_back();
        return last;
    }

    // --- building new lists ---

    template <class C, class P>
    static auto Filter(const C& list, P&& predicate) -> std::vector<Element<C>> {
        std::vector<Element<C>> out;
        for (const auto& e : list)
            if (predicate(e)) out.push_back(e);
        return out;
    }

    // fn(element) or fn(element, index).
    template <class C, class F>
    static auto Map(const C& list, F&& fn) {
        using E = Element<C>;
        if constexpr (std::is_invocable_v<F&, const E&, size_t>) {
            std::vector<std::decay_t<std::invoke_result_t<F&, const E&, size_t>>> out;
            out.reserve(std::size(list));
            size_t i = 0;
            for (const auto& e : list) out.push_back(fn(e, i++));
            return out;
        } else {
            std::vector<std::decay_t<std::invoke_result_t<F&, const E&>>> out;
            out.reserve(std::size(list));
            for (const auto& e : list) out.push_back(fn(e));
            return out;
        }
    }

    // The map's values in its enumeration order.
    template <class M>
    static auto ToList(const M& map) -> std::vector<typename M::mapped_type> {
        std::vector<typename M::mapped_type> out;
        out.reserve(map.size());
        for (const auto& [key, value] : map) out.push_back(value);
        return out;
    }

    // Values of the entries for which predicate(key, value) holds, in enumeration order.
    template <class M, class P>
    static auto FindAll(const M& map, P&& predicate) -> std::vector<typename M::mapped_type> {
        std::vector<typename M::mapped_type> out;
        for (const auto& [key, value] : map)
            if (predicate(key, value)) out.push_back(value);
        return out;
    }

    // Copy of `list` followed by `addition`.
    template <class C, class D>
    static auto AddAndReturn(const C& list, const D& addition) -> std::vector<Element<C>> {
        std::vector<Element<C>> out(std::begin(list), std::end(list));
        out.insert(out.end(), std::begin(addition), std::end(addition));
        return out;
    }

    // --- folds ---

    // Left fold: value = fn(value, element) for every element.
    template <class C, class F, class V>
    static V Fold(const C& list, F&& fn, V start) {
        for (const auto& e : list) start = fn(std::move(start), e);
        return start;
    }
    // Starts with the first element; the default value for an empty container.
    template <class C, class F>
    static auto Fold(const C& list, F&& fn) -> Element<C> {
        auto it = std::begin(list);
        const auto end = std::end(list);
        if (it == end) return Element<C>{};
        Element<C> value = *it;
        for (++it; it != end; ++it) value = fn(std::move(value), *it);
        return value;
    }

    // start + the sum of fn(element), in 32-bit arithmetic that wraps on overflow.
    template <class C, class F>
    static int32_t Sum(const C& list, F&& fn, int32_t start = 0) {
        uint32_t sum = static_cast<uint32_t>(start);
        for (const auto& e : list) sum += static_cast<uint32_t>(static_cast<int32_t>(fn(e)));
        return static_cast<int32_t>(sum);
    }

    // The element with the smallest fn value; on ties the last such element.
    template <class C, class F, class T>
    static auto MinValue(const C& list, F&& fn, const T& fallback) -> Element<C> {
        return extreme(list, fn, fallback, [](float a, float b) { return a <= b; });
    }
    template <class C, class F, class T>
    static auto MaxValue(const C& list, F&& fn, const T& fallback) -> Element<C> {
        return extreme(list, fn, fallback, [](float a, float b) { return a >= b; });
    }

    template <class C, class P>
    static int Count(const C& list, P&& predicate) {
        int n = 0;
        for (const auto& e : list)
            if (predicate(e)) ++n;
        return n;
    }

    template <class C, class P>
    static bool Any(const C& list, P&& predicate) {
        for (const auto& e : list)
            if (predicate(e)) return true;
        return false;
    }
    template <class C, class P>
    static bool All(const C& list, P&& predicate) {
        for (const auto& e : list)
            if (!predicate(e)) return false;
        return true;
    }

    // --- searching ---

    template <class C, class P>
    static long long IndexOf(const C& list, P&& predicate, long long fallback) {
        long long i = 0;
        for (const auto& e : list) {
            if (predicate(e)) return i;
            ++i;
        }
        return fallback;
    }

    template <class C, class P, class T>
    static auto Find(const C& list, P&& predicate, const T& fallback) -> Element<C> {
        for (const auto& e : list)
            if (predicate(e)) return e;
        return fallback;
    }

    // Checks from `start` to `end` inclusive, backwards when start > end; both must be indices of
    // the list.
    template <class C, class P, class T>
    static auto FindInRange(const C& list, long long start, long long end, P&& predicate, const T& fallback)
        -> Element<C> {
        const long long n = static_cast<long long>(std::size(list));
        if (start < 0 || start >= n || end < 0 || end >= n)
            throw std::out_of_range("[ContainerTools] Range " + std::to_string(start) + ".." + std::to_string(end) +
                                    " is outside a list of " + std::to_string(n));
        const long long step = start <= end ? 1 : -1;
        for (long long i = start;; i += step) {
            const auto& e = list[static_cast<size_t>(i)];
            if (predicate(e)) return e;
            if (i == end) break;
        }
        return fallback;
    }

    template <class C, class T>
    static bool Contains(const C& list, const T& item) {
        for (const auto& e : list)
            if (e == item) return true;
        return false;
    }

    // --- changing lists and maps ---

    // Removes the first matching element; nothing when none matches.
    template <class C, class P>
    static void Remove(C& list, P&& predicate) {
        for (auto it = std::begin(list); it != std::end(list); ++it) {
            if (predicate(*it)) {
                list.erase(it);
                return;
            }
        }
    }

    // Moves the value of `oldKey` to `newKey`, overwriting an existing `newKey`.
    template <class M, class K>
    static void RenameKey(M& map, const K& oldKey, const K& newKey) {
        auto it = map.find(oldKey);
        if (it == map.end()) throw std::out_of_range("[ContainerTools] Can't rename a missing key");
        if (oldKey == newKey) return;
        auto value = std::move(it->second);
        map.erase(it);
        map.insert_or_assign(newKey, std::move(value));
    }

    // Appends `value` unless it is none (a null pointer or an empty optional); returns it.
    template <class C, class V>
    static V AddNotNull(C& list, V value) {
        if (!orb_utils::isNone(value)) list.push_back(value);
        return value;
    }

    // action(element) or action(element, index).
    template <class C, class F>
    static void ForEach(C& list, F&& action) {
        size_t i = 0;
        for (auto& e : list) {
            if constexpr (std::is_invocable_v<F&, decltype(e), size_t>) action(e, i++);
            else action(e);
        }
    }

    template <class C>
    static bool IsNullOrEmpty(const C& container) {
        return std::empty(container);
    }
    template <class C>
    static bool IsNullOrEmpty(const C* container) {
        return container == nullptr || std::empty(*container);
    }

private:
    template <class C, class F, class T, class Better>
    static auto extreme(const C& list, F& fn, const T& fallback, Better better) -> Element<C> {
        auto best = std::end(list);
        float bestValue = 0;
        for (auto it = std::begin(list); it != std::end(list); ++it) {
            const float v = static_cast<float>(fn(*it));
            if (best == std::end(list) || better(v, bestValue)) {
                best = it;
                bestValue = v;
            }
        }
        return best == std::end(list) ? Element<C>(fallback) : *best;
    }
};

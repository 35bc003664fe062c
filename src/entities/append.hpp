#pragma once

#include <vector>

namespace entities {

// Appends with the vector's growth kept out of line. Inlined into every hot add, the growth path
// made each caller save and restore six registers on every call.
// Ids and slots, passed by value so that no caller spills them to the stack for a reference.
template <class T>
[[gnu::noinline]] void appendGrowing(std::vector<T>& list, T value) {
    list.push_back(value);
}

template <class T>
[[gnu::always_inline]] inline void append(std::vector<T>& list, T value) {
    if (list.size() == list.capacity()) [[unlikely]] {
        appendGrowing(list, value);
        return;
    }
    list.push_back(value);
}

// A default-valued element at the end, the same way.
template <class List>
[[gnu::noinline]] typename List::value_type& appendDefaultGrowing(List& list) {
    return list.emplace_back();
}

template <class List>
[[gnu::always_inline]] inline typename List::value_type& appendDefault(List& list) {
    if (list.size() == list.capacity()) [[unlikely]]
        return appendDefaultGrowing(list);
    return list.emplace_back();
}

}  // namespace entities

#pragma once

#include <cstdint>

namespace entities {

using TypeIndex = uint32_t;

namespace detail {
TypeIndex nextTypeIndex();
}

// A small dense number per component type, handed out on first use; pools and filters are
// indexed by it. Function-local so it is safe to use during static initialisation.
template <class T>
TypeIndex typeIndexOf() {
    static const TypeIndex index = detail::nextTypeIndex();
    return index;
}

}  // namespace entities

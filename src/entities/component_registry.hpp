#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entities/pool.hpp"
#include "entities/type_index.hpp"

namespace entities {

// Process-wide table of component types known by name, so that generic code (level snapshots,
// debugging tools) can reach a world's pool from a type name without knowing the static type.
struct ComponentInfo {
    std::string name;
    TypeIndex type = 0;
    std::function<std::unique_ptr<PoolBase>()> makePool;
};

class ComponentRegistry {
public:
    // Registers T under `name`. Registering the same type under the same name again is allowed;
    // a name or type already taken by something else throws std::logic_error.
    template <class T>
    static void add(const std::string& name) {
        const TypeIndex type = typeIndexOf<T>();
        addInfo(ComponentInfo{name, type, [type, name] { return std::make_unique<Pool<T>>(type, name); }});
    }

    static const ComponentInfo* find(const std::string& name);
    static const ComponentInfo* find(TypeIndex type);
    static std::vector<ComponentInfo> all();

private:
    static void addInfo(ComponentInfo info);
};

// Name of a registered type, or a compiler-given name otherwise.
template <class T>
std::string componentName() {
    if (const ComponentInfo* info = ComponentRegistry::find(typeIndexOf<T>())) return info->name;
    return typeid(T).name();
}

}  // namespace entities

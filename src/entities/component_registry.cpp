/*
 * Hands out type numbers and keeps one table of component descriptions, found by name or by
 * number. Numbers come from an atomic counter, while the table has no lock, so adding must not
 * overlap with other access to it.
 */
#include "entities/component_registry.hpp"

#include <atomic>
#include <deque>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace entities {

namespace detail {
TypeIndex nextTypeIndex() {
    // Starts just above NO_TYPE_INDEX, so no type receives the value that marks an unassigned
    // slot.
    static std::atomic<TypeIndex> next{NO_TYPE_INDEX + 1};
    const TypeIndex fresh = next++;
    if (fresh >= MAX_TYPE_INDICES)
        throw std::length_error("[TypeIndex] More than " + std::to_string(MAX_TYPE_INDICES - 1) +
                                " component and filter types");
    return fresh;
}

TypeIndex assignTypeIndex(std::atomic<TypeIndex>& slot) {
    TypeIndex expected = NO_TYPE_INDEX;
    const TypeIndex fresh = nextTypeIndex();
    // On failure the exchange loads the winner's number into expected. The strong form matters: a
    // spurious failure would return NO_TYPE_INDEX.
    if (slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
    return expected;  // another thread won; the fresh number stays unused
}
}  // namespace detail

namespace {
struct Tables {
    std::deque<ComponentInfo> infos;  // stable addresses for find()
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<TypeIndex, size_t> byType;
};
Tables& tables() {
    // Built on first use, so static initialisers in other files can register in any order.
    static Tables t;
    return t;
}
}  // namespace

void ComponentRegistry::addInfo(ComponentInfo info) {
    Tables& t = tables();
    const auto byName = t.byName.find(info.name);
    const auto byType = t.byType.find(info.type);
    // Repeating a registration with the same name and type does nothing, and the first description
    // stays.
    if (byName != t.byName.end() && byType != t.byType.end() && byName->second == byType->second) return;
    if (byName != t.byName.end())
        throw std::logic_error("[ComponentRegistry] Name already registered for another type: " + info.name);
    if (byType != t.byType.end())
        throw std::logic_error("[ComponentRegistry] Type already registered as: " + t.infos[byType->second].name);
    // Both maps take the size before the push, which is the new entry's position, and the name is
    // read before info is moved from.
    t.byName.emplace(info.name, t.infos.size());
    t.byType.emplace(info.type, t.infos.size());
    t.infos.push_back(std::move(info));
}

const ComponentInfo* ComponentRegistry::find(const std::string& name) {
    Tables& t = tables();
    const auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &t.infos[it->second];
}

const ComponentInfo* ComponentRegistry::find(TypeIndex type) {
    Tables& t = tables();
    const auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : &t.infos[it->second];
}

std::vector<ComponentInfo> ComponentRegistry::all() {
    const auto& infos = tables().infos;
    return {infos.begin(), infos.end()};
}

}  // namespace entities

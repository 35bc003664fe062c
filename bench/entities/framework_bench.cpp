// Costs of the entity framework's two hot paths against plain containers doing the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

#include "entities/entities.hpp"

namespace {

struct Pos {
    float x = 0, y = 0;
};
struct Vel {
    float x = 0, y = 0;
};

constexpr size_t WALK_ENTITIES = 1'000'000;

void BM_FilterWalk(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    entities::World world;
    for (size_t i = 0; i < n; ++i) {
        entities::Entity e = world.create();
        e.get<Pos>() = {float(i), 0};
        e.get<Vel>() = {1, 2};
    }
    auto filter = world.filter<entities::Inc<Pos, Vel>>();
    for (auto _ : state) {
        auto lock = filter.lock();
        const size_t count = filter.count();
        for (size_t i = 0; i < count; ++i) filter.get<Pos>(i).x += filter.get<Vel>(i).x;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(filter.get<Pos>(0).x);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_FilterWalk)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);

// Components added in a shuffled entity order, a different one per type, so the pools' storage
// orders differ.
struct ShuffledOrders {
    std::vector<uint32_t> pos, vel;
};
ShuffledOrders shuffledOrders(size_t n) {
    ShuffledOrders o{std::vector<uint32_t>(n), {}};
    std::iota(o.pos.begin(), o.pos.end(), 0u);
    std::mt19937 rng(99);
    std::shuffle(o.pos.begin(), o.pos.end(), rng);
    o.vel = o.pos;
    std::shuffle(o.vel.begin(), o.vel.end(), rng);
    return o;
}

entities::Filter<entities::Inc<Pos, Vel>> shuffledWorld(entities::World& world, size_t n) {
    const ShuffledOrders order = shuffledOrders(n);
    std::vector<entities::Entity> es;
    for (size_t i = 0; i < n; ++i) es.push_back(world.create());
    for (uint32_t i : order.pos) es[i].get<Pos>() = {float(i), 0};
    for (uint32_t i : order.vel) es[i].get<Vel>() = {1, 2};
    return world.filter<entities::Inc<Pos, Vel>>();
}

void walkFilter(benchmark::State& state, const entities::Filter<entities::Inc<Pos, Vel>>& filter) {
    for (auto _ : state) {
        auto lock = filter.lock();
        const size_t count = filter.count();
        for (size_t i = 0; i < count; ++i) filter.get<Pos>(i).x += filter.get<Vel>(i).x;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The same walk over the shuffled layout: the filter follows one pool's order, so the other pool
// is reached through its id lookup.
void BM_FilterWalkShuffled(benchmark::State& state) {
    entities::World world;
    walkFilter(state, shuffledWorld(world, size_t(state.range(0))));
}
BENCHMARK(BM_FilterWalkShuffled)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);

// The same layout after the game sorted the second pool into the filter's order.
void BM_FilterWalkSorted(benchmark::State& state) {
    entities::World world;
    auto filter = shuffledWorld(world, size_t(state.range(0)));
    world.sortPool<Vel>(filter);
    walkFilter(state, filter);
}
BENCHMARK(BM_FilterWalkSorted)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);

void walkBaseline(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<Pos> pos(n);
    std::vector<Vel> vel(n, Vel{1, 2});
    for (size_t i = 0; i < n; ++i) pos[i].x = float(i);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) pos[i].x += vel[i].x;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(pos[0].x);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
void BM_FilterWalk_Baseline(benchmark::State& state) { walkBaseline(state); }
void BM_FilterWalkSorted_Baseline(benchmark::State& state) { walkBaseline(state); }
BENCHMARK(BM_FilterWalk_Baseline)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterWalkSorted_Baseline)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);

// The shuffled layout in plain arrays: values in each type's insertion order, dense ids, and an
// id -> slot index per type; the walk follows the first array and looks the second up by id.
void BM_FilterWalkShuffled_Baseline(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const ShuffledOrders order = shuffledOrders(n);
    std::vector<Pos> pos(n);
    std::vector<Vel> vel(n);
    std::vector<uint32_t> posIds(order.pos), velSlot(n);
    for (size_t s = 0; s < n; ++s) {
        pos[s].x = float(order.pos[s]);
        vel[s] = {1, 2};
        velSlot[order.vel[s]] = uint32_t(s);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) pos[i].x += vel[velSlot[posIds[i]]].x;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(pos[0].x);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_FilterWalkShuffled_Baseline)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);

// 1,000,000 operations in random entity order: a get-or-add on each of 500,000 entities in one
// shuffled order, then a delete on each in another.
constexpr size_t CHURN_ENTITIES = 500'000;

struct ChurnOrder {
    std::vector<uint32_t> add, del;
};

ChurnOrder churnOrder(size_t entities) {
    ChurnOrder o{std::vector<uint32_t>(entities), {}};
    std::iota(o.add.begin(), o.add.end(), 0u);
    o.del = o.add;
    std::mt19937 rng(12345);
    std::shuffle(o.add.begin(), o.add.end(), rng);
    std::shuffle(o.del.begin(), o.del.end(), rng);
    return o;
}

// The world adding and removing one component on every entity, in a shuffled order.
void worldChurn(benchmark::State& state) {
    const auto order = churnOrder(size_t(state.range(0)));
    entities::World world;
    std::vector<entities::Entity> es;
    for (size_t i = 0; i < order.add.size(); ++i) es.push_back(world.create());
    // Handles in visiting order, as the baseline visits its keys.
    std::vector<entities::Entity> adds, dels;
    for (uint32_t idx : order.add) adds.push_back(es[idx]);
    for (uint32_t idx : order.del) dels.push_back(es[idx]);
    for (auto _ : state) {
        for (const entities::Entity& e : adds) e.get<Pos>().x = 1;
        for (const entities::Entity& e : dels) e.del<Pos>();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * state.range(0));
}

void BM_ComponentChurn(benchmark::State& state) { worldChurn(state); }
BENCHMARK(BM_ComponentChurn)->Arg(CHURN_ENTITIES)->Unit(benchmark::kMicrosecond);

// The simplest storage doing the same work: a hand-written sparse set (dense values, dense ids and
// an id-indexed table of slots) with swap-removal.
class PlainSparseSet {
public:
    explicit PlainSparseSet(size_t ids) : _slot(ids, NONE) {}
    Pos& getOrAdd(uint32_t id) {
        uint32_t& s = _slot[id];
        if (s != NONE) return _values[s];
        s = static_cast<uint32_t>(_ids.size());
        _ids.push_back(id);
        return _values.emplace_back();
    }
    void erase(uint32_t id) {
        const uint32_t s = _slot[id];
        if (s == NONE) return;
        const uint32_t last = _ids.back();
        _values[s] = _values.back();
        _ids[s] = last;
        _slot[last] = s;
        _values.pop_back();
        _ids.pop_back();
        _slot[id] = NONE;
    }

private:
    static constexpr uint32_t NONE = 0xffffffffu;
    std::vector<uint32_t> _slot;
    std::vector<uint32_t> _ids;
    std::vector<Pos> _values;
};

void BM_ComponentChurn_Baseline(benchmark::State& state) {
    const auto order = churnOrder(size_t(state.range(0)));
    PlainSparseSet set(order.add.size());
    for (auto _ : state) {
        for (uint32_t idx : order.add) set.getOrAdd(idx).x = 1;
        for (uint32_t idx : order.del) set.erase(idx);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * state.range(0));
}
BENCHMARK(BM_ComponentChurn_Baseline)->Arg(CHURN_ENTITIES)->Unit(benchmark::kMicrosecond);

// The same world churn against a node-based hash map (one allocation per insert): the figure the
// churn was once compared with, kept as a pair of its own.
void BM_ComponentChurnVsNodeMap(benchmark::State& state) { worldChurn(state); }
BENCHMARK(BM_ComponentChurnVsNodeMap)->Arg(CHURN_ENTITIES)->Unit(benchmark::kMicrosecond);

void BM_ComponentChurnVsNodeMap_Baseline(benchmark::State& state) {
    const auto order = churnOrder(size_t(state.range(0)));
    std::unordered_map<uint32_t, Pos> map;
    for (auto _ : state) {
        for (uint32_t idx : order.add) map[idx].x = 1;
        for (uint32_t idx : order.del) map.erase(idx);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * state.range(0));
}
BENCHMARK(BM_ComponentChurnVsNodeMap_Baseline)->Arg(CHURN_ENTITIES)->Unit(benchmark::kMicrosecond);

}  // namespace

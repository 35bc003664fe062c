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

// The same walk when components were added in a shuffled entity order, so the filter's list and
// the pools' storage orders differ and every access goes through the id lookup.
void BM_FilterWalkShuffled(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    entities::World world;
    std::vector<entities::Entity> es;
    for (size_t i = 0; i < n; ++i) es.push_back(world.create());
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::mt19937 rng(99);
    std::shuffle(order.begin(), order.end(), rng);
    for (uint32_t i : order) es[i].get<Pos>() = {float(i), 0};
    std::shuffle(order.begin(), order.end(), rng);
    for (uint32_t i : order) es[i].get<Vel>() = {1, 2};
    auto filter = world.filter<entities::Inc<Pos, Vel>>();
    for (auto _ : state) {
        auto lock = filter.lock();
        const size_t count = filter.count();
        for (size_t i = 0; i < count; ++i) filter.get<Pos>(i).x += filter.get<Vel>(i).x;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_FilterWalkShuffled)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);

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
void BM_FilterWalkShuffled_Baseline(benchmark::State& state) { walkBaseline(state); }
BENCHMARK(BM_FilterWalk_Baseline)->Arg(WALK_ENTITIES)->Unit(benchmark::kMicrosecond);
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

void BM_ComponentChurn(benchmark::State& state) {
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
BENCHMARK(BM_ComponentChurn)->Arg(CHURN_ENTITIES)->Unit(benchmark::kMicrosecond);

void BM_ComponentChurn_Baseline(benchmark::State& state) {
    const auto order = churnOrder(size_t(state.range(0)));
    std::unordered_map<uint32_t, Pos> map;
    for (auto _ : state) {
        for (uint32_t idx : order.add) map[idx].x = 1;
        for (uint32_t idx : order.del) map.erase(idx);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * state.range(0));
}
BENCHMARK(BM_ComponentChurn_Baseline)->Arg(CHURN_ENTITIES)->Unit(benchmark::kMicrosecond);

}  // namespace

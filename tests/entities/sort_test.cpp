#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "components.hpp"
#include "entities/entities.hpp"

using namespace entities;
using namespace entities_test;

namespace {

// Every live entity's components as values, to compare before and after a sort.
struct Snapshot {
    std::map<EntityId, float> pos, vel;
    std::map<EntityId, std::string> name;
    std::map<EntityId, bool> tag;
};

Snapshot snapshot(World& w, const std::vector<Entity>& es) {
    Snapshot s;
    for (const Entity& e : es) {
        if (!e.isAlive()) continue;
        if (e.has<Position>()) s.pos[e.id] = e.get<Position>().x;
        if (e.has<Velocity>()) s.vel[e.id] = e.get<Velocity>().y;
        if (e.has<Name>()) s.name[e.id] = e.get<Name>().value;
        s.tag[e.id] = e.has<Tag>();
    }
    (void)w;
    return s;
}

// Components given in a different shuffled order per type, some entities missing some types, a few
// destroyed, and one deletion made during a walk (compacted at its end).
std::vector<Entity> scatteredWorld(World& w) {
    std::vector<Entity> es;
    for (int i = 0; i < 200; ++i) es.push_back(w.create());
    std::vector<int> order(es.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order)
        if (i % 7) es[i].get<Position>().x = float(i);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order)
        if (i % 5) es[i].get<Velocity>().y = float(3 * i);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) {
        if (i % 3 == 0) es[i].get<Name>().value = "n" + std::to_string(i);
        if (i % 4 == 0) es[i].get<Tag>();
    }
    for (int i = 0; i < 200; i += 31) es[i].destroy();
    auto f = w.filter<Inc<Position>>();
    {
        auto lock = f.lock();
        es[50].del<Position>();
    }
    return es;
}

}  // namespace

TEST(PoolSort, KeepsComponentsAndHandlesAndAlignsTheWalk) {
    struct Case {
        const char* name;
        void (*sort)(World&);
    };
    const Case cases[] = {
        {"value pool by filter", [](World& w) { w.sortPool<Velocity>(w.filter<Inc<Position, Velocity>>()); }},
        {"string pool like another pool", [](World& w) { w.sortPoolLike<Name, Position>(); }},
        {"flag pool by filter", [](World& w) { w.sortPool<Tag>(w.filter<Inc<Position, Tag>>()); }},
        {"pool by a filter it is not in", [](World& w) { w.sortPool<Name>(w.filter<Inc<Velocity>, Exc<Tag>>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        const std::vector<Entity> es = scatteredWorld(w);
        auto walk = w.filter<Inc<Position, Velocity>>();
        const Snapshot before = snapshot(w, es);
        c.sort(w);
        const Snapshot after = snapshot(w, es);
        EXPECT_EQ(before.pos, after.pos);
        EXPECT_EQ(before.vel, after.vel);
        EXPECT_EQ(before.name, after.name);
        EXPECT_EQ(before.tag, after.tag);
        for (size_t i = 0; i < es.size(); ++i) EXPECT_EQ(es[i].isAlive(), i % 31 != 0);
        // The filter over both types still lists the same entities with the same values.
        auto lock = walk.lock();
        for (size_t i = 0; i < walk.count(); ++i) {
            const Entity e = walk.entity(i);
            EXPECT_EQ(walk.get<Position>(i).x, before.pos.at(e.id));
            EXPECT_EQ(walk.get<Velocity>(i).y, before.vel.at(e.id));
        }
    }
}

TEST(PoolSort, SortedPoolFollowsTheFilterOrder) {
    World w;
    const std::vector<Entity> es = scatteredWorld(w);
    auto f = w.filter<Inc<Position, Velocity>>();
    w.sortPool<Velocity>(f);
    w.sortPool<Position>(f);
    auto lock = f.lock();
    ASSERT_GT(f.count(), 100u);
    // Both pools now hold the filter's entities first and in its order: the walk reads slot i.
    EXPECT_EQ(f.core()->alignedMask(), 0b11u);
    Pool<Velocity>& vel = w.poolOf<Velocity>();
    for (size_t i = 0; i < f.count(); ++i) {
        EXPECT_EQ(vel.slotEntity(i), f.entity(i).id);
        EXPECT_EQ(&f.get<Velocity>(i), &vel.atSlot(static_cast<uint32_t>(i)));
    }
}

TEST(PoolSort, RefusedDuringAWalkAndChangesAfterwardsStillWork) {
    World w;
    std::vector<Entity> es = scatteredWorld(w);
    auto f = w.filter<Inc<Position, Velocity>>();
    {
        auto lock = f.lock();
        EXPECT_THROW(w.sortPool<Velocity>(f), std::logic_error);
    }
    w.sortPool<Velocity>(f);
    // Adds, deletes and a walk's deferred deletion after the sort keep the pool consistent.
    es[1].del<Velocity>();
    es[2].get<Velocity>().y = 99;
    Entity fresh = w.create();
    fresh.get<Position>().x = -1;
    fresh.get<Velocity>().y = -2;
    {
        auto lock = f.lock();
        for (size_t i = 0; i < f.count(); ++i)
            if (f.entity(i).id == es[3].id) f.entity(i).del<Velocity>();
    }
    EXPECT_FALSE(es[1].has<Velocity>());
    EXPECT_EQ(es[2].get<Velocity>().y, 99);
    EXPECT_FALSE(es[3].has<Velocity>());
    EXPECT_EQ(fresh.get<Velocity>().y, -2);
    EXPECT_EQ(es[4].get<Velocity>().y, 12);
    EXPECT_TRUE(f.contains(fresh));
}

// Unsorted pools are read through their slot tables; once a walk has put values in a pool's side
// list, a walk nested in it reaches that pool through the general path, and every read still
// lands on the entity's own value.
TEST(PoolSort, ScatteredWalksReadEachPoolByItsSlotTableOrThroughThePool) {
    World w;
    scatteredWorld(w);
    auto f = w.filter<Inc<Position, Velocity>>();
    constexpr uint32_t DIRECT = 1u << FilterCore::FAST_POOLS;
    auto readsOwnValues = [&f] {
        for (size_t i = 0; i < f.count(); ++i) {
            ASSERT_EQ(&f.get<Position>(i), &f.entity(i).get<Position>()) << i;
            ASSERT_EQ(&f.get<Velocity>(i), &f.entity(i).get<Velocity>()) << i;
        }
    };
    {
        auto lock = f.lock();
        EXPECT_EQ(f.core()->accessMask() & (DIRECT | DIRECT << 1), DIRECT | DIRECT << 1);
        readsOwnValues();
    }
    bool nestedChecked = false;
    w.each<Velocity>([&](Entity, Velocity&) {
        if (nestedChecked) return;
        nestedChecked = true;
        // Enough new velocities to outgrow the pool's array while it is walked.
        const size_t target = w.poolOf<Velocity>().contiguousSlots() + 600;
        while (w.poolOf<Velocity>().slotCount() < target) {
            Entity fresh = w.create();
            fresh.get<Position>().x = 1.f;
            fresh.get<Velocity>().y = float(fresh.id);
        }
        ASSERT_LT(w.poolOf<Velocity>().contiguousSlots(), w.poolOf<Velocity>().slotCount());
        auto lock = f.lock();
        EXPECT_EQ(f.core()->accessMask() & (DIRECT << 1), 0u);  // the side list holds some of its values
        readsOwnValues();
    });
    EXPECT_TRUE(nestedChecked);
    auto lock = f.lock();
    EXPECT_EQ(f.core()->accessMask() & (DIRECT | DIRECT << 1), DIRECT | DIRECT << 1);  // joined at the end
    readsOwnValues();
}

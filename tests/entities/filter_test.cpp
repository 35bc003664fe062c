#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "components.hpp"
#include "entities/entities.hpp"

using namespace entities;
using namespace entities_test;

TEST(Filter, LateFilterIsFilledWithMatchingEntities) {
    World w;
    Entity a = w.create(), b = w.create(), c = w.create();
    a.get<Position>();
    a.get<Velocity>();
    b.get<Position>();
    c.get<Position>();
    c.get<Velocity>();
    c.get<Tag>();
    auto moving = w.filter<Inc<Position, Velocity>, Exc<Tag>>();
    EXPECT_EQ(idsOf(moving), (std::set<EntityId>{a.id}));
    // Asking again gives the same filter, whatever the type order.
    auto again = w.filter<Inc<Velocity, Position>, Exc<Tag>>();
    EXPECT_EQ(again.core(), moving.core());
    EXPECT_EQ(w.filterCount(), 1u);
}

TEST(Filter, IncludedComponentsByIndex) {
    World w;
    for (int i = 0; i < 3; ++i) {
        Entity e = w.create();
        e.get<Position>().x = float(i);
        e.get<Velocity>().y = float(10 * i);
    }
    auto f = w.filter<Inc<Position, Velocity>>();
    ASSERT_EQ(f.count(), 3u);
    for (size_t i = 0; i < f.count(); ++i) {
        EXPECT_EQ(f.get<Position>(i).x * 10, f.get<Velocity>(i).y);
        EXPECT_EQ(&f.get<Position>(i), &f.entity(i).get<Position>());
    }
}

// Random adds, deletes, destroys and nested locks, checked against a brute-force model:
// while locked the list must not change; once unlocked it must equal the matching set.
TEST(Filter, MembershipFollowsChangesAndLocksAgainstModel) {
    World w;
    auto f = w.filter<Inc<Position, Tag>, Exc<Marked>>();
    std::mt19937 rng(7);
    std::vector<Entity> live;
    std::vector<FilterLock> locks;
    auto model = [&] {
        std::set<EntityId> ids;
        for (const Entity& e : live)
            if (e.has<Position>() && e.has<Tag>() && !e.has<Marked>()) ids.insert(e.id);
        return ids;
    };
    std::set<EntityId> frozen;
    for (int step = 0; step < 5000; ++step) {
        const int op = int(rng() % 9);
        if (op == 0 || live.empty()) {
            live.push_back(w.create());
        } else {
            Entity& e = live[rng() % live.size()];
            switch (op) {
                case 1: e.get<Position>(); break;
                case 2: e.get<Tag>(); break;
                case 3: e.get<Marked>(); break;
                case 4: e.del<Position>(); break;
                case 5: e.del<Tag>(); break;
                case 6: e.del<Marked>(); break;
                case 7: {
                    e.destroy();
                    live.erase(std::find(live.begin(), live.end(), e));
                    break;
                }
                case 8:
                    if (locks.size() < 3 && rng() % 2) {
                        if (locks.empty()) frozen = idsOf(f);
                        locks.push_back(f.lock());
                    } else if (!locks.empty()) {
                        locks.pop_back();
                    }
                    break;
            }
        }
        if (locks.empty()) {
            ASSERT_EQ(idsOf(f), model()) << "step " << step;
        } else {
            ASSERT_EQ(idsOf(f), frozen) << "step " << step;
        }
        // Indexed access (fast aligned path or id lookup) always lands on the entity's own slot.
        auto& pool = w.poolOf<Position>();
        for (size_t i = 0; i < f.count(); ++i)
            ASSERT_EQ(&f.get<Position>(i), &pool.atSlot(pool.slotOf(f.entity(i).id))) << "step " << step;
    }
}

TEST(Filter, ChangesDuringWalkTakeEffectAtTheEnd) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 4; ++i) {
        es.push_back(w.create());
        es.back().get<Position>().x = float(i);
    }
    auto f = w.filter<Inc<Position>>();
    std::vector<float> seen;
    {
        auto lock = f.lock();
        const size_t n = f.count();
        for (size_t i = 0; i < n; ++i) {
            seen.push_back(f.get<Position>(i).x);
            Entity e = f.entity(i);
            if (i == 0) {
                es[3].del<Position>();  // a later entity loses it: still walked, value intact
                w.create().get<Position>().x = 99;  // not part of this walk
            }
            if (i == 1) e.destroy();
            EXPECT_EQ(f.count(), 4u);
        }
        EXPECT_FALSE(es[3].has<Position>());
        EXPECT_FALSE(es[1].isAlive());
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(idsOf(f), (std::set<EntityId>{es[0].id, es[2].id, 4}));
}

TEST(Filter, DestroyedIdIsNotReusedDuringWalk) {
    World w;
    Entity a = w.create();
    a.get<Position>().x = 5;
    auto f = w.filter<Inc<Position>>();
    Entity b;
    {
        auto lock = f.lock();
        a.destroy();
        b = w.create();
        EXPECT_NE(b.id, a.id);
        EXPECT_FALSE(f.entity(0).isAlive());  // the walk still sees a dead handle, never b
    }
    EXPECT_EQ(f.count(), 0u);
    Entity c = w.create();
    EXPECT_EQ(c.id, a.id);  // reused once unlocked
    EXPECT_FALSE(a.isAlive());
}

TEST(Filter, DeleteAndReaddDuringWalkKeepsOneMembership) {
    World w;
    Entity e = w.create();
    e.get<Position>().x = 3;
    auto f = w.filter<Inc<Position>>();
    {
        auto lock = f.lock();
        e.del<Position>();
        EXPECT_EQ(e.get<Position>().x, 0);  // fresh default, not the old value
        e.get<Position>().x = 4;
        e.del<Position>();
        e.get<Position>().x = 5;
    }
    ASSERT_EQ(f.count(), 1u);
    EXPECT_EQ(f.get<Position>(0).x, 5);
    EXPECT_EQ(w.poolOf<Position>().slotCount(), 1u);
}

TEST(Filter, NestedLocksDeferUntilOutermostEnds) {
    World w;
    auto f = w.filter<Inc<Tag>>();
    Entity e = w.create();
    {
        auto outer = f.lock();
        {
            auto inner = f.lock();
            e.get<Tag>();
        }
        EXPECT_EQ(f.count(), 0u);  // inner walk ended, outer still running
        f.each([&](Entity, Tag&) { ADD_FAILURE() << "nothing to walk yet"; });
    }
    EXPECT_EQ(f.count(), 1u);
    EXPECT_FALSE(w.locked());
}

TEST(Filter, ThrowingWalkStillUnlocksAndApplies) {
    World w;
    auto f = w.filter<Inc<Position>>();
    for (int i = 0; i < 3; ++i) w.create().get<Position>();
    EXPECT_THROW(f.each([&](Entity e, Position&) {
        e.del<Position>();
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_FALSE(f.core()->locked());
    EXPECT_FALSE(w.locked());
    EXPECT_EQ(f.count(), 2u);
    EXPECT_EQ(w.poolOf<Position>().slotCount(), 2u);  // storage compacted too
}

TEST(Filter, ExcludedTypeChangesMembership) {
    World w;
    auto f = w.filter<Inc<Position>, Exc<Tag>>();
    Entity e = w.create();
    e.get<Position>();
    EXPECT_EQ(f.count(), 1u);
    e.get<Tag>();
    EXPECT_EQ(f.count(), 0u);
    e.del<Tag>();
    EXPECT_EQ(f.count(), 1u);
    EXPECT_TRUE(f.contains(e));
}

TEST(Filter, ValuesStayPutWhileOtherFiltersWalkTheSamePool) {
    World w;
    auto all = w.filter<Inc<Position>>();
    auto tagged = w.filter<Inc<Position, Tag>>();
    std::vector<Entity> es;
    for (int i = 0; i < 6; ++i) {
        es.push_back(w.create());
        es.back().get<Position>().x = float(i);
        if (i % 2 == 0) es.back().get<Tag>();
    }
    auto lock = all.lock();
    Position* third = &all.get<Position>(3);
    for (int i = 0; i < 3; ++i) es[i].del<Position>();  // tagged (unlocked) drops them at once
    EXPECT_EQ(tagged.count(), 1u);
    EXPECT_EQ(third, &all.get<Position>(3));  // no slot moved during the walk
    EXPECT_EQ(third->x, 3);
}

// A walk that adds and removes components of its own types: nothing it was handed may move until
// the walk ends, however far the pools grow; values given to the added ones survive the walk's end.
TEST(Filter, ReferencesFromAWalkSurviveAddsAndRemovesOfItsOwnTypes) {
    World w;
    auto f = w.filter<Inc<Position, Name>>();
    for (int i = 0; i < 3; ++i) {
        Entity e = w.create();
        e.get<Position>().x = float(i);
        e.get<Name>().value = "walked " + std::to_string(i);
    }
    struct Held {
        Position* position;
        Name* name;
        float x;
        std::string value;
    };
    std::vector<Held> held;
    std::vector<Entity> added;
    auto checkHeld = [&] {
        for (const Held& h : held) {
            ASSERT_EQ(h.position->x, h.x);
            ASSERT_EQ(h.name->value, h.value);
        }
    };
    PoolBase& names = w.poolOf<Name>();
    f.each([&](Entity e, Position& p, Name& n) {
        held.push_back({&p, &n, p.x, n.value});
        for (int k = 0; k < 40; ++k) {
            Entity fresh = w.create();
            fresh.get<Position>().x = 100.f + float(added.size());
            checkHeld();
            // the type-erased add (snapshots, copies) goes the same way
            *static_cast<Name*>(w.getOrAdd(fresh, names)) = Name{"added " + std::to_string(added.size())};
            checkHeld();
            added.push_back(fresh);
        }
        {
            // A filter walked inside this walk reaches the values that wait in the side list too.
            auto positions = w.filter<Inc<Position>>();
            auto inner = positions.lock();
            for (size_t i = 0; i < positions.count(); ++i)
                ASSERT_EQ(&positions.get<Position>(i), &positions.entity(i).get<Position>()) << i;
        }
        // removing and re-adding a walked one keeps its slot; removing a fresh one moves nothing
        added[added.size() / 2].del<Position>();
        e.del<Name>();
        checkHeld();
        Name& again = e.get<Name>();
        ASSERT_EQ(&again, &n);
        again.value = "back";
        held.back().value = "back";
        checkHeld();
        w.each<Position>([&](Entity, Position& q) { q.x += 0.f; });
        checkHeld();
    });
    EXPECT_EQ(f.count(), added.size());  // three walked ones, and three added ones lost their Position
    for (size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(added[i].get<Name>().value, "added " + std::to_string(i));
        if (added[i].has<Position>()) {
            EXPECT_EQ(added[i].get<Position>().x, 100.f + float(i));
        }
    }
}

// A walk that deletes every component of a type its filter reads (events handled and dropped)
// leaves the filter empty at its end, also when entities gained the type or the filter's other
// type during it; one that leaves a single component keeps exactly that entity.
TEST(Filter, AWalkThatDeletesEveryEventLeavesTheRightList) {
    struct Case {
        const char* name;
        bool readdOne;    // the walk gives one walked entity its event back
        bool freshEvent;  // the walk makes a new entity with an event and a position
    };
    for (const Case& c : {Case{"all deleted", false, false}, Case{"one given back", true, false},
                          Case{"a new one added", false, true}}) {
        SCOPED_TRACE(c.name);
        World w;
        auto events = w.filter<Inc<Tag>>();
        auto placed = w.filter<Inc<Tag, Position>>();
        auto unplaced = w.filter<Inc<Position>, Exc<Tag>>();
        std::vector<Entity> es;
        for (int i = 0; i < 6; ++i) {
            es.push_back(w.create());
            es.back().get<Tag>();
            if (i % 2) es.back().get<Position>();
        }
        Entity fresh;
        {
            auto lock = placed.lock();
            auto outer = events.lock();
            for (size_t i = 0; i < events.count(); ++i) events.entity(i).del<Tag>();
            if (c.readdOne) es[3].get<Tag>();
            if (c.freshEvent) {
                fresh = w.create();
                fresh.get<Tag>();
                fresh.get<Position>();
            }
            es[0].get<Position>();  // a filter's other type gained during the walk
            es.push_back(w.create());  // an event made and dropped within the walk
            es.back().get<Tag>();
            es.back().del<Tag>();
        }
        std::set<EntityId> expected;
        if (c.readdOne) expected = {es[3].id};
        if (c.freshEvent) expected = {fresh.id};
        EXPECT_EQ(idsOf(events), expected);
        EXPECT_EQ(idsOf(placed), expected);
        for (const Entity& e : es) EXPECT_EQ(events.contains(e), expected.count(e.id) == 1);
        EXPECT_EQ(unplaced.count(), c.readdOne ? 3u : 4u);  // 0, 1, 3, 5 lost their event
        // The list works on afterwards, in and out of walks.
        es[2].get<Tag>();
        {
            auto lock = events.lock();
            es[4].get<Tag>();
            es.back().get<Tag>();
        }
        EXPECT_TRUE(events.contains(es[2]));
        EXPECT_TRUE(events.contains(es[4]));
        EXPECT_TRUE(events.contains(es.back()));
    }
}

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "components.hpp"
#include "entities/entities.hpp"

using namespace entities;
using namespace entities_test;

namespace {

// Enough types that an entity's component bits span several signature words.
template <int N>
struct Many {
    int value = N;
};
constexpr int MANY = 100;

struct ManyOps {
    std::array<void (*)(const Entity&), MANY> add, del;
    std::array<bool (*)(const Entity&), MANY> has;
    std::array<int (*)(const Entity&), MANY> value;
};
template <int... N>
ManyOps makeOps(std::integer_sequence<int, N...>) {
    return ManyOps{{[](const Entity& e) { e.get<Many<N>>(); }...},
                   {[](const Entity& e) { e.del<Many<N>>(); }...},
                   {[](const Entity& e) { return e.has<Many<N>>(); }...},
                   {[](const Entity& e) { return e.get<Many<N>>().value; }...}};
}
const ManyOps& ops() {
    static const ManyOps o = makeOps(std::make_integer_sequence<int, MANY>{});
    return o;
}

}  // namespace

// An id's next life starts with no components, whether its last life ended inside a walk or not,
// and reaches no filter its last life was in.
TEST(Signature, StartsEmptyWhenAnIdIsReused) {
    for (bool duringWalk : {false, true}) {
        SCOPED_TRACE(duringWalk ? "destroyed during a walk" : "destroyed outside walks");
        World w;
        auto positions = w.filter<Inc<Position>>();
        auto untagged = w.filter<Inc<Velocity>, Exc<Tag>>();
        Entity old = w.create();
        old.get<Position>();
        old.get<Name>().value = "old";
        old.get<Tag>();
        if (duringWalk) {
            positions.each([](Entity e, Position&) { e.destroy(); });
        } else {
            old.destroy();
        }
        Entity fresh = w.create();
        ASSERT_EQ(fresh.id, old.id);
        EXPECT_EQ(fresh.componentCount(), 0u);
        EXPECT_TRUE(fresh.componentTypes().empty());
        EXPECT_FALSE(fresh.has<Position>());
        EXPECT_FALSE(fresh.has<Tag>());
        EXPECT_EQ(fresh.get<Name>().value, "unnamed");
        EXPECT_FALSE(positions.contains(fresh));
        fresh.get<Velocity>();
        EXPECT_TRUE(untagged.contains(fresh));  // the old life's Tag does not exclude it
        EXPECT_EQ(positions.count(), 0u);
    }
}

// Types spread over several signature words, pools created while entities already live (the
// records widen), and random adds, deletes, destroys and nested locks over filters of one or more
// words: unlocked, every filter equals the brute-force match; locked, it stays as it was.
TEST(Signature, FiltersOverManyTypesFollowChangesAndLocks) {
    World w;
    std::vector<Entity> live;
    for (int i = 0; i < 20; ++i) {
        live.push_back(w.create());
        ops().add[size_t(i)](live.back());  // types 0..19 before the others exist
    }
    auto wide = w.filter<Inc<Many<3>, Many<70>>, Exc<Many<40>>>();
    auto far = w.filter<Inc<Many<95>>, Exc<Many<5>, Many<66>>>();
    auto low = w.filter<Inc<Many<1>, Many<2>>>();
    struct Watched {
        std::function<std::set<EntityId>()> ids;
        std::function<bool(const Entity&)> matches;
    };
    const auto& o = ops();
    const std::vector<Watched> watched = {
        {[&] { return idsOf(wide); }, [&](const Entity& e) { return o.has[3](e) && o.has[70](e) && !o.has[40](e); }},
        {[&] { return idsOf(far); }, [&](const Entity& e) { return o.has[95](e) && !o.has[5](e) && !o.has[66](e); }},
        {[&] { return idsOf(low); }, [&](const Entity& e) { return o.has[1](e) && o.has[2](e); }},
    };
    const int types[] = {1, 2, 3, 5, 40, 66, 70, 95};
    std::mt19937 rng(11);
    std::vector<FilterLock> locks;
    std::vector<std::set<EntityId>> frozen(watched.size());
    for (int step = 0; step < 6000; ++step) {
        const int op = int(rng() % 8);
        if (op == 0 || live.empty()) {
            live.push_back(w.create());
        } else if (op <= 3) {
            o.add[size_t(types[rng() % std::size(types)])](live[rng() % live.size()]);
        } else if (op <= 5) {
            o.del[size_t(types[rng() % std::size(types)])](live[rng() % live.size()]);
        } else if (op == 6) {
            const size_t k = rng() % live.size();
            live[k].destroy();
            live.erase(live.begin() + long(k));
        } else if (locks.size() < 9 && rng() % 2) {
            if (locks.empty())
                for (size_t f = 0; f < watched.size(); ++f) frozen[f] = watched[f].ids();
            // All three at once, so that every change in between is deferred.
            locks.push_back(wide.lock());
            locks.push_back(far.lock());
            locks.push_back(low.lock());
        } else if (!locks.empty()) {
            locks.resize(locks.size() - 3);
        }
        for (size_t f = 0; f < watched.size(); ++f) {
            if (!locks.empty()) {
                ASSERT_EQ(watched[f].ids(), frozen[f]) << "filter " << f << ", step " << step;
                continue;
            }
            std::set<EntityId> expected;
            for (const Entity& e : live)
                if (watched[f].matches(e)) expected.insert(e.id);
            ASSERT_EQ(watched[f].ids(), expected) << "filter " << f << ", step " << step;
        }
    }
    locks.clear();
    // Every type, including those created last, still reads its own default value.
    Entity all = w.create();
    for (int t = 0; t < MANY; ++t) o.add[size_t(t)](all);
    EXPECT_EQ(all.componentCount(), size_t(MANY));
    for (int t = 0; t < MANY; t += 9) EXPECT_EQ(o.value[size_t(t)](all), t);
    for (int i = 0; i < 20 && i < int(live.size()); ++i) EXPECT_FALSE(o.has[99](live[size_t(i)]));
    all.destroy();
    EXPECT_EQ(w.create().componentCount(), 0u);
}

TEST(Signature, DeleteAllTellsTheFiltersInAndOutOfWalks) {
    for (bool duringWalk : {false, true}) {
        SCOPED_TRACE(duringWalk ? "during a walk" : "outside walks");
        World w;
        auto tagged = w.filter<Inc<Position, Tag>>();
        auto untagged = w.filter<Inc<Position>, Exc<Tag>>();
        for (int i = 0; i < 6; ++i) {
            Entity e = w.create();
            e.get<Position>().x = float(i);
            if (i % 2) e.get<Tag>();
        }
        if (duringWalk) {
            tagged.each([&](Entity, Position&, Tag&) { w.deleteAll<Tag>(); });
        } else {
            w.deleteAll<Tag>();
        }
        EXPECT_EQ(tagged.count(), 0u);
        EXPECT_EQ(untagged.count(), 6u);
        EXPECT_EQ(w.poolOf<Tag>().count(), 0u);
        EXPECT_EQ(w.poolOf<Tag>().slotCount(), 0u);
    }
}

TEST(Signature, TypeErasedDeleteIgnoresAPoolOfAnotherWorld) {
    World a, b;
    Entity e = a.create();
    e.get<Position>().x = 4;
    b.create().get<Position>();
    a.del(e, b.poolOf<Position>());
    EXPECT_TRUE(e.has<Position>());
    EXPECT_EQ(b.poolOf<Position>().count(), 1u);
    a.del(e, a.poolOf<Position>());
    EXPECT_FALSE(e.has<Position>());
}

// Types no filter reads are checked on their own pools: they count, list in creation order, go
// with their entity and refuse old handles; a filter asked for later finds their entities.
TEST(Signature, TypesNoFilterReadsAreKeptByTheirPools) {
    World w;
    auto positions = w.filter<Inc<Position>>();
    std::vector<Entity> es;
    for (int i = 0; i < 6; ++i) {
        es.push_back(w.create());
        es.back().get<Name>().value = "n" + std::to_string(i);  // Name: no filter yet
        if (i % 2) es.back().get<Position>();
    }
    EXPECT_EQ(es[1].componentCount(), 2u);
    EXPECT_EQ(es[1].componentTypes(), (std::vector<TypeIndex>{typeIndexOf<Position>(), typeIndexOf<Name>()}));
    positions.each([](Entity e, Position&) { e.destroy(); });  // 1, 3, 5, in a walk
    es[0].destroy();
    EXPECT_EQ(w.poolOf<Name>().count(), 2u);
    const Entity reused = w.create();
    EXPECT_FALSE(reused.has<Name>());
    for (int i : {0, 1, 3, 5}) {
        EXPECT_FALSE(es[i].has<Name>());
        es[i].del<Name>();  // nothing on a dead handle
        EXPECT_THROW(es[i].get<Name>(), std::logic_error);
    }
    reused.get<Name>().value = "reused";
    auto named = w.filter<Inc<Name>, Exc<Tag>>();
    EXPECT_EQ(idsOf(named), (std::set<EntityId>{es[2].id, es[4].id, reused.id}));
    es[2].get<Tag>();
    es[4].del<Name>();
    EXPECT_EQ(idsOf(named), (std::set<EntityId>{reused.id}));
    reused.destroy();
    EXPECT_EQ(named.count(), 0u);
    EXPECT_EQ(es[2].get<Name>().value, "n2");
}

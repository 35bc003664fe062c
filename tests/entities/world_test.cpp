#include <gtest/gtest.h>

#include "components.hpp"
#include "entities/entities.hpp"

using namespace entities;
using namespace entities_test;

TEST(Entity, DefaultHandleIsNullAndReachesNothing) {
    Entity e;
    EXPECT_TRUE(e.isNull());
    EXPECT_FALSE(e.isAlive());
    EXPECT_FALSE(e.has<Position>());
    EXPECT_NO_THROW(e.del<Position>());
    EXPECT_NO_THROW(e.destroy());
    EXPECT_EQ(e.componentCount(), 0u);
    EXPECT_THROW(e.get<Position>(), std::logic_error);
}

TEST(Entity, GetOrAddReturnsDefaultsThenTheSameComponent) {
    World w;
    Entity e = w.create();
    EXPECT_FALSE(e.has<Name>());
    EXPECT_EQ(e.get<Name>().value, "unnamed");
    e.get<Name>().value = "knight";
    EXPECT_TRUE(e.has<Name>());
    EXPECT_EQ(e.get<Name>().value, "knight");
    EXPECT_EQ(e.componentCount(), 1u);
    e.del<Name>();
    EXPECT_FALSE(e.has<Name>());
    EXPECT_EQ(e.get<Name>().value, "unnamed");  // re-added with defaults
}

TEST(Entity, DeleteOfOneEntityKeepsOthersValues) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 5; ++i) {
        es.push_back(w.create());
        es.back().get<Position>().x = float(i);
    }
    es[1].del<Position>();  // swap-removal moves the last value
    es[4].del<Position>();
    const float expected[] = {0, -1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        if (expected[i] < 0) EXPECT_FALSE(es[i].has<Position>());
        else EXPECT_EQ(es[i].get<Position>().x, expected[i]) << i;
    }
    EXPECT_EQ(w.poolOf<Position>().count(), 3u);
}

TEST(Entity, ReferenceSurvivesChangesOfOtherTypes) {
    World w;
    Entity e = w.create();
    Position& p = e.get<Position>();
    p.x = 9;
    for (int i = 0; i < 1000; ++i) {  // grows and shrinks other pools, creates other entities
        Entity other = w.create();
        other.get<Velocity>();
        other.get<Name>();
        if (i % 2) other.destroy();
    }
    e.get<Velocity>();
    e.del<Velocity>();
    EXPECT_EQ(&p, &e.get<Position>());
    EXPECT_EQ(p.x, 9);
}

TEST(Entity, StaleHandleNeverReachesRecycledEntity) {
    World w;
    Entity old = w.create();
    old.get<Position>().x = 7;
    old.destroy();
    Entity fresh = w.create();
    ASSERT_EQ(fresh.id, old.id);  // id reused...
    EXPECT_NE(fresh.generation, old.generation);  // ...under a new generation
    fresh.get<Position>().x = 1;
    EXPECT_FALSE(old.isAlive());
    EXPECT_FALSE(old.has<Position>());
    EXPECT_THROW(old.get<Position>(), std::logic_error);
    old.del<Position>();
    old.destroy();
    EXPECT_TRUE(fresh.isAlive());
    EXPECT_EQ(fresh.get<Position>().x, 1);
    EXPECT_NE(old, fresh);
}

// An ended life reaches nothing through any pool, also one where it had no component at its death,
// nor through a handle of its even generation or one of another world with the same id and life.
TEST(Entity, EndedLifeReachesNoPool) {
    for (bool duringWalk : {false, true}) {
        SCOPED_TRACE(duringWalk ? "destroyed during a walk" : "destroyed outside walks");
        World w;
        Entity e = w.create();
        e.get<Position>();
        e.get<Velocity>();
        e.del<Velocity>();  // its entry names this life, with no component
        if (duringWalk) {
            w.each<Position>([&](Entity walked, Position&) {
                walked.destroy();
                EXPECT_FALSE(e.has<Velocity>());
                EXPECT_THROW(e.get<Velocity>(), std::logic_error);
            });
        } else {
            e.destroy();
        }
        const Entity forged{e.id, e.generation + 1, &w};  // the even generation a death leaves
        for (const Entity& dead : {e, forged}) {
            EXPECT_FALSE(dead.has<Position>());
            EXPECT_FALSE(dead.has<Velocity>());
            EXPECT_THROW(dead.get<Velocity>(), std::logic_error);
            EXPECT_THROW(dead.get<Position>(), std::logic_error);
        }
        Entity fresh = w.create();
        ASSERT_EQ(fresh.id, e.id);
        fresh.get<Position>().x = 3;
        e.del<Position>();
        EXPECT_FALSE(e.has<Position>());
        EXPECT_FALSE(fresh.has<Velocity>());
        EXPECT_EQ(fresh.get<Position>().x, 3);

        // The same id and generation in another world is another entity.
        World other;
        Entity twin = other.create();
        while (twin.id != fresh.id || twin.generation != fresh.generation) {
            twin.destroy();
            twin = other.create();
        }
        EXPECT_FALSE(w.has<Position>(twin));
        EXPECT_THROW(w.getOrAdd<Position>(twin), std::logic_error);
        w.del<Position>(twin);
        EXPECT_FALSE(other.has<Position>(fresh));
        EXPECT_TRUE(w.has<Position>(fresh));
    }
}

TEST(Entity, DestroyDeletesAllComponents) {
    World w;
    Entity e = w.create();
    e.get<Position>();
    e.get<Tag>();
    e.get<Name>();
    EXPECT_EQ(e.componentCount(), 3u);
    e.destroy();
    EXPECT_EQ(w.poolOf<Position>().count(), 0u);
    EXPECT_EQ(w.poolOf<Tag>().count(), 0u);
    EXPECT_EQ(w.poolOf<Name>().count(), 0u);
    EXPECT_EQ(w.entityCount(), 0u);
}

TEST(Entity, FlagsStoreNoValues) {
    World w;
    Entity a = w.create(), b = w.create();
    a.get<Tag>();
    b.get<Tag>();
    EXPECT_TRUE(w.poolOf<Tag>().isFlag());
    EXPECT_EQ(w.poolOf<Tag>().raw(a.id), nullptr);
    EXPECT_FALSE(w.poolOf<Position>().isFlag());
    a.del<Tag>();
    EXPECT_FALSE(a.has<Tag>());
    EXPECT_TRUE(b.has<Tag>());
}

TEST(Entity, ComponentTypesListWhatIsPresent) {
    World w;
    Entity e = w.create();
    e.get<Velocity>();
    e.get<Tag>();
    const auto types = e.componentTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0], typeIndexOf<Velocity>());
    EXPECT_EQ(types[1], typeIndexOf<Tag>());
}

TEST(World, EachVisitsEveryComponentAndToleratesChanges) {
    World w;
    for (int i = 0; i < 4; ++i) w.create().get<Position>().x = float(i);
    float sum = 0;
    int visits = 0;
    w.each<Position>([&](Entity e, Position& p) {
        sum += p.x;
        ++visits;
        if (p.x == 1) e.destroy();  // removal during the walk
        if (p.x == 2) w.create().get<Position>().x = 100;  // added ones are not visited
    });
    EXPECT_EQ(visits, 4);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(w.poolOf<Position>().count(), 4u);
}

// A pool nothing listens to and nothing walks takes a short path on add and delete; a walk and a
// filter each turn it back to the full one, and only the walk's end undoes its part.
TEST(World, ChangesTakeTheFullPathWhileAWalkHoldsThePoolOrAFilterHearsIt) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 3; ++i) {
        es.push_back(w.create());
        es.back().get<Position>().x = float(i);
    }
    w.each<Position>([&](Entity e, Position& p) {
        if (e == es[0]) {
            Position& kept = es[2].get<Position>();  // the value a swap-removal would move
            es[0].del<Position>();
            es.push_back(w.create());
            es.back().get<Position>().x = 9;
            EXPECT_EQ(&kept, &es[2].get<Position>());  // nothing moved while the walk holds the pool
            EXPECT_EQ(p.x, 0);
        }
    });
    EXPECT_FALSE(es[0].has<Position>());
    EXPECT_EQ(w.poolOf<Position>().count(), 3u);
    es[1].del<Position>();  // unlocked again: the swap-removal moves the last value into the hole
    EXPECT_EQ(es[2].get<Position>().x, 2);
    EXPECT_EQ(es[3].get<Position>().x, 9);

    auto f = w.filter<Inc<Position>>();
    EXPECT_EQ(f.count(), 2u);
    es[0].get<Position>();
    es[2].del<Position>();
    EXPECT_EQ(idsOf(f), (std::set<EntityId>{es[0].id, es[3].id}));
    w.each<Position>([](Entity, Position&) {});
    es[3].del<Position>();  // the walk's end leaves the filter listening
    EXPECT_EQ(idsOf(f), (std::set<EntityId>{es[0].id}));

    World other;
    EXPECT_THROW(other.getOrAdd<Position>(es[0]), std::logic_error);  // a handle of another world
    EXPECT_FALSE(other.has<Position>(es[0]));
    EXPECT_NO_THROW(other.del<Position>(es[0]));
    EXPECT_TRUE(es[0].has<Position>());
}

TEST(World, DestroyAllEmptiesTheWorldAndRefusesNewEntities) {
    World w;
    Entity e = w.create();
    e.get<Position>();
    auto f = w.filter<Inc<Position>>();
    w.destroyAll();
    EXPECT_FALSE(e.isAlive());
    EXPECT_EQ(f.count(), 0u);
    EXPECT_TRUE(w.isDestroyed());
    EXPECT_THROW(w.create(), std::logic_error);
}

struct Saved {
    int value = 0;
};

TEST(World, RegistryReachesPoolsByNameAndCopiesAcrossWorlds) {
    ComponentRegistry::add<Saved>("SavedComponent");
    ComponentRegistry::add<Tag>("TagComponent");
    EXPECT_NO_THROW(ComponentRegistry::add<Saved>("SavedComponent"));  // same pair again is fine
    EXPECT_THROW(ComponentRegistry::add<Velocity>("SavedComponent"), std::logic_error);
    EXPECT_EQ(componentName<Saved>(), "SavedComponent");

    World a, b;
    Entity src = a.create();
    src.get<Saved>().value = 42;
    src.get<Tag>();
    src.get<Name>().value = "x";
    Entity dst = b.create();
    World::copyEntity(src, dst);
    EXPECT_EQ(dst.get<Saved>().value, 42);
    EXPECT_TRUE(dst.has<Tag>());
    EXPECT_EQ(dst.get<Name>().value, "x");

    // Within one world, too.
    Entity twin = a.create();
    World::copyComponent(src, twin, typeIndexOf<Name>());
    World::copyComponent(src, twin, typeIndexOf<Velocity>());  // src has none: nothing added
    EXPECT_EQ(twin.get<Name>().value, "x");
    EXPECT_FALSE(twin.has<Velocity>());

    // Type-erased add by name fills filters like a typed add.
    auto f = a.filter<Inc<Saved>>();
    Entity other = a.create();
    PoolBase& pool = a.poolNamed("SavedComponent");
    auto* raw = static_cast<Saved*>(a.getOrAdd(other, pool));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->value, 0);
    EXPECT_EQ(f.count(), 2u);
    a.del(other, pool);
    EXPECT_EQ(f.count(), 1u);
    EXPECT_THROW(a.poolNamed("NoSuchComponent"), std::invalid_argument);
}

namespace entities {
// Puts an id at the end of its generations without living 2^31 lives.
struct WorldTestAccess {
    static void setGeneration(World& w, EntityId id, uint32_t generation) { w._generations[id] = generation; }
};
}  // namespace entities

TEST(Entity, IdWhoseGenerationWouldWrapIsRetired) {
    for (bool duringWalk : {false, true}) {
        SCOPED_TRACE(duringWalk ? "destroyed during a walk" : "destroyed outside walks");
        World w;
        Entity first = w.create();  // generation 1: what a wrapped id would match again
        first.get<Position>().x = 1;
        first.destroy();
        WorldTestAccess::setGeneration(w, first.id, 0xfffffffeu);
        Entity last = w.create();
        ASSERT_EQ(last.id, first.id);
        ASSERT_EQ(last.generation, 0xffffffffu);
        last.get<Position>();
        if (duringWalk) {
            w.each<Position>([&](Entity e, Position&) { e.destroy(); });
        } else {
            last.destroy();
        }
        EXPECT_FALSE(last.isAlive());
        for (int i = 0; i < 4; ++i) {
            Entity e = w.create();
            EXPECT_NE(e.id, first.id);
            e.get<Position>().x = 5;
        }
        EXPECT_FALSE(first.isAlive());
        EXPECT_FALSE(first.has<Position>());
        EXPECT_THROW(first.get<Position>(), std::logic_error);
        EXPECT_EQ(w.entities().size(), 4u);
        EXPECT_EQ(w.entityCount(), 4u);
    }
}

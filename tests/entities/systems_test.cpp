/*
 * Checks the order in which a Systems group calls its systems and where its one-frame removers
 * act. The systems append strings to a log that outlives the group, so a step that is missing,
 * repeated or out of place shows up as a different sequence. A group goes through add, init, run
 * and destroy; calling run before init, or init after destroy, must throw. The later tests look at
 * the world itself: which components a run leaves behind, and what a throwing system does to the
 * rest of its run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components.hpp"
#include "entities/entities.hpp"

using namespace entities;
using namespace entities_test;

namespace {

using Log = std::vector<std::string>;

// Records every step; sees how many tagged entities its filter holds when it runs.
class Probe : public IInitSystem, public IRunSystem, public IDestroySystem {
public:
    Probe(Log& log, std::string name) : _log(log), _name(std::move(name)) {}
    void inject(World& world) override {
        _tagged = world.filter<Inc<Tag>>();
        _log.push_back(_name + ".inject");
    }
    void init() override {
        // Holds only if inject ran first, since that is where the filter is assigned. A failed
        // ASSERT returns at once, so the ".init" entry would be missing too.
        ASSERT_TRUE(_tagged.valid());
        _log.push_back(_name + ".init");
    }
    // The count goes into the entry: with no tagged entity in the world, "a" logs "a.run0".
    void run() override { _log.push_back(_name + ".run" + std::to_string(_tagged.count())); }
    void destroy() override { _log.push_back(_name + ".destroy"); }

private:
    // Held by reference, so the log must outlive the probe.
    Log& _log;
    std::string _name;
    Filter<Inc<Tag>> _tagged;
};

class RunOnly : public IRunSystem {
public:
    explicit RunOnly(std::function<void()> fn) : _fn(std::move(fn)) {}
    void run() override { _fn(); }

private:
    std::function<void()> _fn;
};

}  // namespace

TEST(Systems, InjectsAllThenInitialisesRunsAndDestroysInOrder) {
    World w;
    Log log;
    Systems group(w);
    auto a = std::make_shared<Probe>(log, "a");
    auto b = std::make_shared<Probe>(log, "b");
    group.add(a).add(b).add(a);  // a system added twice takes part twice
    group.init();
    group.run();
    group.destroy();
    EXPECT_EQ(log, (Log{"a.inject", "b.inject", "a.inject", "a.init", "b.init", "a.init", "a.run0", "b.run0",
                        "a.run0", "a.destroy", "b.destroy", "a.destroy"}));
    EXPECT_EQ(group.size(), 0u);
}

TEST(Systems, DestroyWithoutInitCallsNoDestroySteps) {
    World w;
    Log log;
    Systems group(w);
    group.add(std::make_shared<Probe>(log, "a"));
    // Not even inject is logged, so add alone calls nothing on the system.
    group.destroy();
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(group.init(), std::logic_error);
}

TEST(Systems, RunBeforeInitIsRefused) {
    World w;
    Systems group(w);
    EXPECT_THROW(group.run(), std::logic_error);
}

// One-frame removers sit where they were declared: systems after the declaration see the
// component added earlier in the run no more; systems before it see components added between runs.
TEST(Systems, OneFrameRemovesAtItsPositionInDeclaredOrder) {
    World w;
    Log log;
    Systems group(w);
    Entity e = w.create();
    group.add(std::make_shared<RunOnly>([&] {
        log.push_back("early sees tag=" + std::to_string(e.has<Tag>()));
        e.get<Position>();
        e.get<Tag>();
    }));
    group.oneFrame<Tag>();
    group.add(std::make_shared<RunOnly>([&] {
        // Tag was removed just before this system, while the Position remover is declared after
        // it, hence tag=0 pos=1.
        log.push_back("late sees tag=" + std::to_string(e.has<Tag>()) + " pos=" + std::to_string(e.has<Position>()));
        e.get<Marked>();
    }));
    group.oneFrame<Position>().oneFrame<Marked>();
    group.add(std::make_shared<RunOnly>([&] { log.push_back("after: " + std::to_string(e.componentCount())); }));
    group.init();
    group.run();
    // The next run's early system comes before the Tag remover, so it logs tag=1; the late one
    // still logs tag=0.
    e.get<Tag>();  // between runs, as input callbacks do
    group.run();
    EXPECT_EQ(log, (Log{"early sees tag=0", "late sees tag=0 pos=1", "after: 0", "early sees tag=1",
                        "late sees tag=0 pos=1", "after: 0"}));
}

TEST(Systems, OneFrameDeletesFromEveryEntityAndUpdatesFilters) {
    World w;
    Systems group(w);
    group.oneFrame<Tag>();
    group.init();
    auto tagged = w.filter<Inc<Tag>>();
    for (int i = 0; i < 10; ++i) w.create().get<Tag>();
    group.run();
    EXPECT_EQ(tagged.count(), 0u);
    EXPECT_EQ(w.poolOf<Tag>().count(), 0u);
    // Losing their last component does not destroy the entities.
    EXPECT_EQ(w.entityCount(), 10u);
}

TEST(Systems, ExceptionEndsTheRunAndTheNextRunStartsOver) {
    World w;
    Log log;
    Systems group(w);
    int runs = 0;
    group.add(std::make_shared<RunOnly>([&] { log.push_back("first"); }));
    group.add(std::make_shared<RunOnly>([&] {
        // The counter rises before the throw, so only the first run fails.
        if (runs++ == 0) throw std::runtime_error("fail once");
        log.push_back("second");
    }));
    group.add(std::make_shared<RunOnly>([&] { log.push_back("third"); }));
    group.init();
    EXPECT_THROW(group.run(), std::runtime_error);
    group.run();
    // The failed run logs just "first", as "third" is never reached; the next run adds the other
    // three entries.
    EXPECT_EQ(log, (Log{"first", "first", "second", "third"}));
}

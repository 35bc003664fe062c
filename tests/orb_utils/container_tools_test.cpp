/*
 * Checks the ContainerTools helpers on vectors, arrays and maps, with most weight on the edges:
 * null or empty containers, indexes out of range, ties and early exits. Fallback values are chosen
 * so that they can't be mistaken for a real element where that matters. The random test seeds the
 * engine's shared generator and releases it again; the others depend on nothing outside
 * themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/random.hpp"
#include "orb_utils/utils/container_tools.hpp"

namespace {
// Shared by many tests and const, so none of them can change it for the others.
const std::vector<int> ABC{10, 20, 30};
}

TEST(ContainerTools, AtReturnsFallbackOutsideTheList) {
    struct Case {
        const std::vector<int>* list;
        long long index;
        int expected;
    };
    const std::vector<int> empty;
    // The fallback -7 is in neither list, so it can only come from the out-of-range path. A
    // negative index, an index equal to the size, an empty list and a null list all end there.
    const Case cases[] = {
        {&ABC, 0, 10}, {&ABC, 2, 30}, {&ABC, -1, -7}, {&ABC, 3, -7}, {&empty, 0, -7}, {nullptr, 0, -7},
    };
    for (const Case& c : cases) EXPECT_EQ(ContainerTools::At(c.list, c.index, -7), c.expected) << c.index;
    EXPECT_EQ(ContainerTools::At(ABC, 1, -7), 20);
    const std::array<int, 2> fixed{1, 2};
    EXPECT_EQ(ContainerTools::At(fixed, 2, 0), 0);
}

TEST(ContainerTools, AtOnMaps) {
    const std::map<std::string, int> m{{"a", 1}};
    const std::map<std::string, int>* none = nullptr;
    EXPECT_EQ(ContainerTools::At(m, std::string("a"), 0), 1);
    EXPECT_EQ(ContainerTools::At(m, std::string("b"), 5), 5);
    EXPECT_EQ(ContainerTools::At(none, std::string("a"), 5), 5);
    const std::unordered_map<long long, int> byId{{4, 40}};
    EXPECT_EQ(ContainerTools::At(byId, 4LL, 0), 40);
}

TEST(ContainerTools, AtRandomCoversEveryIndexAndFallsBack) {
    // The fixed seed makes the draws repeatable. With 200 draws over three elements, a missing
    // value points to an index that is never picked, such as the last one.
    engine::Random::seed(3);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(ContainerTools::AtRandom(ABC, 0));
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
    EXPECT_EQ(ContainerTools::AtRandom(std::vector<int>{}, -1), -1);
    EXPECT_EQ(ContainerTools::AtRandom(static_cast<const std::vector<int>*>(nullptr), -1), -1);
    // The generator is shared, so the fixed seed is dropped or later tests would draw from the
    // same sequence.
    engine::Random::seed(std::nullopt);
}

TEST(ContainerTools, FilterMapAndFolds) {
    EXPECT_EQ(ContainerTools::Filter(ABC, [](int v) { return v != 20; }), (std::vector<int>{10, 30}));
    EXPECT_EQ(ContainerTools::Map(ABC, [](int v) { return std::to_string(v); }),
              (std::vector<std::string>{"10", "20", "30"}));
    // A callback with two parameters also gets the index: 10+0, 20+1, 30+2.
    EXPECT_EQ(ContainerTools::Map(ABC, [](int v, size_t i) { return v + int(i); }), (std::vector<int>{10, 21, 32}));
    const std::vector<int> oneTwoThree{1, 2, 3};
    auto add = [](int a, int b) { return a + b; };
    EXPECT_EQ(ContainerTools::Fold(oneTwoThree, add), 6);
    // With no start value given, an empty list folds to the type's default, here 0.
    EXPECT_EQ(ContainerTools::Fold(std::vector<int>{}, add), 0);
    EXPECT_EQ(ContainerTools::Fold(oneTwoThree, add, 10), 16);
    auto concat = [](std::string acc, int v) { return acc + std::to_string(v); };
    EXPECT_EQ(ContainerTools::Fold(oneTwoThree, concat, std::string(">")), ">123");  // left to right
    EXPECT_EQ(ContainerTools::Sum(oneTwoThree, [](int v) { return v; }, 4), 10);
    EXPECT_EQ(ContainerTools::Sum(std::vector<int>{INT_MAX, 1}, [](int v) { return v; }), INT_MIN);  // wraps
}

TEST(ContainerTools, MinAndMaxValueTakeTheLastOnTies) {
    struct Item {
        int id;
        float v;
    };
    // Ids 1 and 2 share the highest value, ids 0 and 3 the lowest. Expecting 2 and 3 pins down
    // that an equal value replaces the earlier pick; the item with id -1 appears only for an empty
    // list.
    const std::vector<Item> items{{0, 1}, {1, 3}, {2, 3}, {3, 1}};
    auto value = [](const Item& i) { return i.v; };
    EXPECT_EQ(ContainerTools::MaxValue(items, value, Item{-1, 0}).id, 2);
    EXPECT_EQ(ContainerTools::MinValue(items, value, Item{-1, 0}).id, 3);
    EXPECT_EQ(ContainerTools::MaxValue(std::vector<Item>{}, value, Item{-1, 0}).id, -1);
}

TEST(ContainerTools, PredicatesStopAtTheDecidingElement) {
    int calls = 0;
    auto counted = [&](int limit) {
        // The limit is captured by value because the parameter is gone once counted() returns,
        // while calls is captured by reference so that the test sees the count.
        return [&, limit](int v) {
            ++calls;
            return v >= limit;
        };
    };
    EXPECT_TRUE(ContainerTools::Any(ABC, counted(20)));
    // 10 fails and 20 passes, so Any stops after two calls and never looks at 30. All stops after
    // one, at the failing 10.
    EXPECT_EQ(calls, 2);
    calls = 0;
    EXPECT_FALSE(ContainerTools::All(ABC, counted(20)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ContainerTools::Count(ABC, [](int v) { return v > 10; }), 2);
    EXPECT_EQ(ContainerTools::IndexOf(ABC, [](int v) { return v == 30; }, -1), 2);
    EXPECT_EQ(ContainerTools::IndexOf(ABC, [](int v) { return v == 31; }, -1), -1);
    EXPECT_EQ(ContainerTools::Find(ABC, [](int v) { return v > 10; }, 0), 20);
    EXPECT_EQ(ContainerTools::Find(ABC, [](int v) { return v > 99; }, 0), 0);
    EXPECT_TRUE(ContainerTools::Contains(ABC, 30));
    EXPECT_FALSE(ContainerTools::Contains(ABC, 31));
}

TEST(ContainerTools, FindInRangeWalksEitherWay) {
    const std::vector<int> list{1, 2, 3, 4, 5};
    struct Case {
        long long start, end;
        int expected;
    };
    auto even = [](int v) { return v % 2 == 0; };
    // The start may lie after the end, and then the walk goes down: from index 4 to 0 it meets 5
    // and then 4, so 4 wins where the upward walk finds 2. The start index itself is tested, as 3
    // to 1 finds 4 at once. Equal ends look at no even element here and give the fallback 0.
    const Case cases[] = {{0, 4, 2}, {4, 0, 4}, {2, 2, 0}, {4, 4, 0}, {3, 1, 4}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ContainerTools::FindInRange(list, c.start, c.end, even, 0), c.expected) << c.start << ".." << c.end;
    // Index 5 is one past the end. It throws although 2 would match long before that, so the
    // bounds are checked before the walk starts.
    EXPECT_THROW(ContainerTools::FindInRange(list, 0, 5, even, 0), std::out_of_range);
    EXPECT_THROW(ContainerTools::FindInRange(list, -1, 2, even, 0), std::out_of_range);
}

TEST(ContainerTools, ListChanges) {
    std::vector<std::string> list{"", "a", "", "b"};
    ContainerTools::Remove(list, [](const std::string& s) { return s == "z"; });
    EXPECT_EQ(list, (std::vector<std::string>{"", "a", "", "b"}));
    ContainerTools::Remove(list, [](const std::string& s) { return s.empty(); });
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "b"}));  // only the first match
    EXPECT_EQ(ContainerTools::Last(list, std::string("none")), "b");
    // Last only reads, so Pop finds the same b and takes it off, leaving two elements.
    EXPECT_EQ(ContainerTools::Pop(list, std::string("none")), "b");
    EXPECT_EQ(list.size(), 2u);
    std::vector<std::string> empty;
    EXPECT_EQ(ContainerTools::Pop(empty, std::string("none")), "none");
    EXPECT_EQ(ContainerTools::Last(empty, std::string("none")), "none");

    std::vector<std::shared_ptr<int>> ptrs;
    EXPECT_EQ(ContainerTools::AddNotNull(ptrs, std::shared_ptr<int>{}), nullptr);
    ContainerTools::AddNotNull(ptrs, std::make_shared<int>(3));
    EXPECT_EQ(ptrs.size(), 1u);
    std::vector<std::optional<int>> opts;
    ContainerTools::AddNotNull(opts, std::optional<int>{});
    // An optional holding 0 is still set, so it is added; only the empty one is refused.
    ContainerTools::AddNotNull(opts, std::optional<int>{0});
    EXPECT_EQ(opts.size(), 1u);

    std::vector<int> visited;
    std::vector<int> values{5, 6};
    // The first pass records value times ten plus index, 50 and 61. The second changes the
    // elements in place, which works because the callback takes them by reference.
    ContainerTools::ForEach(values, [&](int& v, size_t i) { visited.push_back(v * 10 + int(i)); });
    ContainerTools::ForEach(values, [&](int& v) { v = -v; });
    EXPECT_EQ(visited, (std::vector<int>{50, 61}));
    EXPECT_EQ(values, (std::vector<int>{-5, -6}));
}

TEST(ContainerTools, MapHelpers) {
    std::map<std::string, int> m{{"a", 1}, {"b", 2}, {"c", 3}};
    // Values come out in the map's key order, so the result is fixed for std::map.
    EXPECT_EQ(ContainerTools::ToList(m), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ContainerTools::FindAll(m, [](const std::string& k, int v) { return k != "b" && v > 0; }),
              (std::vector<int>{1, 3}));
    // The value 1 moves from a to c and replaces the 3 there, so the map shrinks to two entries.
    ContainerTools::RenameKey(m, std::string("a"), std::string("c"));  // overwrites c
    EXPECT_EQ(m, (std::map<std::string, int>{{"b", 2}, {"c", 1}}));
    EXPECT_THROW(ContainerTools::RenameKey(m, std::string("zz"), std::string("y")), std::out_of_range);
    // Renaming an absent key throws and leaves the map as it was, with no new y entry.
    EXPECT_EQ(m.size(), 2u);
}

TEST(ContainerTools, IsNullOrEmpty) {
    const std::vector<int>* none = nullptr;
    const std::vector<int> empty;
    const std::map<int, int> emptyMap;
    const std::array<int, 0> zero{};
    // A null pointer counts as empty, so callers need no null check of their own first.
    EXPECT_TRUE(ContainerTools::IsNullOrEmpty(none));
    EXPECT_TRUE(ContainerTools::IsNullOrEmpty(empty));
    EXPECT_TRUE(ContainerTools::IsNullOrEmpty(&empty));
    EXPECT_TRUE(ContainerTools::IsNullOrEmpty(emptyMap));
    EXPECT_TRUE(ContainerTools::IsNullOrEmpty(zero));
    EXPECT_FALSE(ContainerTools::IsNullOrEmpty(ABC));
    EXPECT_FALSE(ContainerTools::IsNullOrEmpty(&ABC));
    EXPECT_EQ(ContainerTools::AddAndReturn(ABC, std::vector<int>{1}), (std::vector<int>{10, 20, 30, 1}));
}

/*
 * Checks the small helper utilities by comparing them with fixed tables of inputs and expected
 * results. The weighted choice takes its random source as an argument, so a stub that returns a
 * set draw makes its boundaries exact, while the seeded providers are checked by ranges and by
 * repeating a sequence. The engine provider and Shuffle draw from the engine's shared generator
 * instead: those tests must seed it before drawing, and they hand it std::nullopt at the end so
 * that the fixed seed isn't left for later tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "orb_utils/utils/utils.hpp"

using namespace orb_utils;
using namespace orb_utils::random_provider;

// Listed out of numeric order on purpose: C (4) comes last here and in the table below, while D
// (8) is the largest. A helper that took the last entry instead of the largest value would return
// C.
enum class EFlags : int { None = 0, B = 2, A = 1, D = 8, C = 4 };
enum class EColor { Red, Green, Blue };

// The specialization must be declared before any code that would instantiate EnumInfo for this
// enum, so it stands ahead of the tests.
template <>
struct orb_utils::EnumInfo<EFlags> {
    static constexpr std::array<std::pair<EFlags, std::string_view>, 5> entries{
        {{EFlags::None, "None"}, {EFlags::B, "B"}, {EFlags::A, "A"}, {EFlags::D, "D"}, {EFlags::C, "C"}}};
};
template <>
struct orb_utils::EnumInfo<EColor> {
    static constexpr std::array<std::pair<EColor, std::string_view>, 3> entries{
        {{EColor::Red, "Red"}, {EColor::Green, "Green"}, {EColor::Blue, "Blue"}}};
};

TEST(FlagUtils, BitOperations) {
    EXPECT_EQ(FlagUtils::GetFirst<EFlags>(), EFlags::None);
    EXPECT_EQ(FlagUtils::GetLast<EFlags>(), EFlags::D);  // by value, not by listing order
    struct Case {
        int in, rightmost, next, previous;
    };
    // 12 is binary 1100: its lowest set bit is 4, doubling gives 24 and halving gives 6. Negative
    // input keeps its sign when halved (-8 to -4), and doubling INT_MIN drops its only bit and
    // gives 0.
    const Case cases[] = {{12, 4, 24, 6}, {1, 1, 2, 0}, {0, 0, 0, 0}, {-8, 8, -16, -4}, {INT_MIN, INT_MIN, 0, INT_MIN / 2}};
    for (const Case& c : cases) {
        const auto e = static_cast<EFlags>(c.in);
        EXPECT_EQ(static_cast<int>(FlagUtils::GetRightmostFlag(e)), c.rightmost) << c.in;
        EXPECT_EQ(static_cast<int>(FlagUtils::GetNextFlag(e)), c.next) << c.in;
        EXPECT_EQ(static_cast<int>(FlagUtils::GetPreviousFlag(e)), c.previous) << c.in;
    }
    // 13 is 8 + 4 + 1, so clearing 4 leaves 9. Removing it again from 9 must change nothing, which
    // a toggle would fail by giving 13.
    EXPECT_EQ(static_cast<int>(FlagUtils::RemoveFlag(static_cast<EFlags>(13), EFlags::C)), 9);
    EXPECT_EQ(static_cast<int>(FlagUtils::RemoveFlag(static_cast<EFlags>(9), EFlags::C)), 9);
}

namespace {

// Answers every float draw with a fixed value, as a test double for the random source.
class FixedDraw final : public IRandomProvider {
public:
    explicit FixedDraw(float draw) : _draw(draw) {}
    float Value() override { return _draw; }
    int Range(int min, int) override { return min; }
    // The bounds are ignored, so a case can deliver a value that lies exactly on the upper end of
    // a range.
    float Range(float, float) override { return _draw; }
    glm::vec2 GetNormalizedVector2() override { return {}; }

private:
    float _draw;
};

struct Weighted final : weight::IWeight {
    explicit Weighted(float w) : w(w) {}
    float Weight() const override { return w; }
    float w;
};

}  // namespace

TEST(WeightUtils, ChoosesByRunningSum) {
    auto light = std::make_shared<Weighted>(1.f), heavy = std::make_shared<Weighted>(3.f);
    const std::vector<std::shared_ptr<Weighted>> weights{light, heavy};
    struct Case {
        float draw;
        std::shared_ptr<Weighted> expected;  // null: fails
    };
    // Weights 1 and 3 sum to 4. Draws from 0 up to but not including 1 belong to light, those from
    // 1 up to 4 to heavy, and 4 itself belongs to neither.
    const Case cases[] = {{0.f, light}, {0.99f, light}, {1.f, heavy}, {3.99f, heavy}, {4.f, nullptr}};
    for (const Case& c : cases) {
        FixedDraw draw(c.draw);
        if (c.expected) {
            EXPECT_EQ(weight::WeightUtils::GetByWeight(weights, draw), c.expected) << c.draw;
        } else {
            // Written out instead of EXPECT_THROW because the message is compared too. ADD_FAILURE
            // records the failure without throwing, so it can't be mistaken for the expected
            // exception.
            try {
                weight::WeightUtils::GetByWeight(weights, draw);
                ADD_FAILURE() << "a draw equal to the sum must fail";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "[ObjectService] Can't choose object");
            }
        }
    }
    FixedDraw zero(0.f);
    // An empty list has the sum 0, so even a draw of 0 finds no element. The raw pointer element
    // type also shows that the elements need not be shared pointers.
    EXPECT_THROW(weight::WeightUtils::GetByWeight(std::vector<Weighted*>{}, zero), std::runtime_error);
    SystemRandomProvider system(1);
    const orb_utils::Range range{2.f, 5.f};
    for (int i = 0; i < 100; ++i) {
        const float v = range.Random(system);
        EXPECT_GE(v, 2.f);
        EXPECT_LE(v, 5.f);
    }
}

TEST(RandomProviders, SystemProviderRangesAndRepeatsFromItsSeed) {
    // Equal seeds must give equal streams. Every call on a is mirrored on b in the same order,
    // even where b's result is dropped, because a skipped call could shift b's stream and break
    // the Value comparison in the next round.
    SystemRandomProvider a(42), b(42);
    std::set<std::pair<float, float>> directions;
    for (int i = 0; i < 2000; ++i) {
        const float v = a.Value();
        EXPECT_GE(v, 0.f);
        EXPECT_LT(v, 1.f);
        EXPECT_EQ(v, b.Value());
        const int r = a.Range(-2, 3);
        EXPECT_GE(r, -2);
        EXPECT_LT(r, 3);
        b.Range(-2, 3);
        const float f = a.Range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
        b.Range(1.5f, 2.5f);
        const glm::vec2 d = a.GetNormalizedVector2();
        b.GetNormalizedVector2();
        directions.insert({d.x, d.y});
    }
    const float h = 1.f / std::sqrt(2.f);
    // Each component is -1 or 0 before normalizing, which leaves four results, and the zero vector
    // stays zero. The set comparison is exact, so both a missing and an additional direction fail;
    // 2000 rounds make a missing one very unlikely.
    EXPECT_EQ(directions, (std::set<std::pair<float, float>>{{-1.f, 0.f}, {0.f, -1.f}, {-h, -h}, {0.f, 0.f}}));
    // An empty integer range returns its lower bound, although the upper bound is otherwise
    // excluded.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(RandomProviders, EngineProviderFollowsTheEngineSeed) {
    EngineRandomProvider p;
    auto draws = [&] {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(p.Value());
            out.push_back(float(p.Range(0, 10)));
            out.push_back(p.Range(-1.f, 1.f));
            const glm::vec2 v = p.GetNormalizedVector2();
            EXPECT_LE(v.x * v.x + v.y * v.y, 1.f);
            out.push_back(v.x);
        }
        return out;
    };
    engine::Random::seed(9);
    const auto first = draws();
    engine::Random::seed(9);
    EXPECT_EQ(draws(), first);
    // Each round pushed four values, so i is the Value draw and i + 1 the integer draw. Changing
    // what draws() pushes means changing this stride. Unlike the system provider, this Value may
    // reach 1.
    for (size_t i = 0; i < first.size(); i += 4) {
        EXPECT_GE(first[i], 0.f);
        EXPECT_LE(first[i], 1.f);
        EXPECT_GE(first[i + 1], 0.f);
        EXPECT_LT(first[i + 1], 10.f);
    }
    engine::Random::seed(std::nullopt);
}

TEST(StringExtension, Conversions) {
    const std::string empty, text = "x";
    const std::string* none = nullptr;
    EXPECT_TRUE(StringExtension::IsNullOrEmpty(none));
    EXPECT_TRUE(StringExtension::IsNullOrEmpty(&empty));
    EXPECT_TRUE(StringExtension::IsNullOrEmpty(std::optional<std::string>{}));
    EXPECT_FALSE(StringExtension::IsNullOrEmpty(&text));
    EXPECT_FALSE(StringExtension::IsNullOrEmpty("x"));

    struct EnumCase {
        std::optional<std::string_view> text;
        EColor expected;
    };
    // The one-letter "B" gives the first value, just like absent and empty text, whereas longer
    // unknown names such as "Purple" throw.
    const EnumCase enums[] = {{std::nullopt, EColor::Red}, {"", EColor::Red}, {"B", EColor::Red},
                              {"Blue", EColor::Blue}, {"Green", EColor::Green}};
    for (const EnumCase& c : enums) EXPECT_EQ(StringExtension::ToEnum<EColor>(c.text), c.expected);
    EXPECT_EQ(StringExtension::ToEnum<EColor>(static_cast<const char*>(nullptr)), EColor::Red);
    EXPECT_THROW(StringExtension::ToEnum<EColor>("blue"), std::invalid_argument);  // exact case
    EXPECT_THROW(StringExtension::ToEnum<EColor>(std::string("Purple")), std::invalid_argument);

    for (const char* no : {"yes", "Yes", "YES ", "", "Y", "TRUE"}) EXPECT_FALSE(StringExtension::ExelToBool(no)) << no;
    EXPECT_TRUE(StringExtension::ExelToBool("YES"));

    EXPECT_EQ(StringExtension::AddPath("/data/files", "gameState"), "/data/files/gameState");
    EXPECT_EQ(StringExtension::AddPath("/data/files/", "a/b"), "/data/files/a/b");
}

TEST(ExtensionFormat, TimeLeft) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Minutes never roll over into hours, so 3600 gives 60:00. Division and remainder both
    // truncate toward zero: -65 splits into -1 and -5, and each part prints its own sign.
    const Case cases[] = {{125, "2:05"}, {3600, "60:00"}, {59, "0:59"}, {0, "0:00"}, {61, "1:01"}, {-65, "-1:-05"}};
    for (const Case& c : cases) EXPECT_EQ(ExtensionFormat::TimeLeftFormat(c.seconds), c.text) << c.seconds;
    GizmosUtil::DrawText(glm::vec3(1, 2, 3), "nothing happens");
}

TEST(Shuffle, PermutesListsOfAnyLengthAndRepeatsWhenSeeded) {
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(255), size_t(256), size_t(5000)}) {
        std::vector<int> list(n);
        std::iota(list.begin(), list.end(), 0);
        Shuffle(list);
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> identity(n);
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(sorted, identity) << n;
        // Short lists can come back in their original order by chance, and lists of 0 or 1 always
        // do. From 255 elements on, that chance is negligible.
        if (n >= 255) {
            EXPECT_NE(list, identity) << n;
        }
    }
    auto seeded = [] {
        engine::Random::seed(5);
        std::vector<int> list(300);
        std::iota(list.begin(), list.end(), 0);
        Shuffle(list);
        return list;
    };
    EXPECT_EQ(seeded(), seeded());
    engine::Random::seed(std::nullopt);
}

TEST(Shuffle, EveryOrderOfThreeIsAboutEquallyLikely) {
    engine::Random::seed(11);
    std::map<std::vector<int>, int> counts;
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        std::vector<int> list{0, 1, 2};
        Shuffle(list);
        ++counts[list];
    }
    // Must be fatal and come first: an order that never occurred has no entry in the map, so the
    // loop below couldn't notice it.
    ASSERT_EQ(counts.size(), 6u);
    // The expected count is 6000 / 6 = 1000. The standard deviation is about 29, so 120 allows
    // roughly four of them, and the fixed seed keeps the outcome repeatable.
    for (const auto& [order, count] : counts) EXPECT_NEAR(count, draws / 6, 120) << order[0] << order[1] << order[2];
    engine::Random::seed(std::nullopt);
}

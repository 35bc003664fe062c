/*
 * Checks the lookup, list and Base64 helpers of CollectionExtensions against small tables and
 * literal values. Small fakes replace engine objects and components, since the lookups need little
 * more than a name and an active flag. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "orb_utils/utils/collection_extensions.hpp"

using orb_utils::CollectionExtensions;

namespace {

// Offers just the two accessors the helpers call, so no engine has to be started.
struct FakeObject {
    std::string _name;
    bool _active = true;
    const std::string& name() const { return _name; }
    bool activeSelf() const { return _active; }
};

// Stands for a component: its name is its object's.
struct FakeComponent {
    FakeObject* _object;
    FakeObject& object() const { return *_object; }
};

}  // namespace

TEST(CollectionExtensions, NameLookups) {
    FakeObject a{"Enemy_A"}, b{"enemy_b"}, c{"Trigger"};
    // The leading null makes every lookup below step over an empty slot before it reaches a match.
    const std::vector<FakeObject*> list{nullptr, &a, &b, &c};
    struct Case {
        const char* name;
        FakeObject* byName;      // exact
        FakeObject* withName;    // ignoring case
        FakeObject* containing;  // exact substring
    };
    // The columns differ by how they compare. ENEMY_A matches only when case is ignored; Enemy is
    // no full name but occurs in Enemy_A, and not in enemy_b because the substring search minds
    // case; gg is found inside Trigger.
    const Case cases[] = {
        {"Enemy_A", &a, &a, &a},       {"ENEMY_A", nullptr, &a, nullptr}, {"enemy_b", &b, &b, &b},
        {"Enemy", nullptr, nullptr, &a}, {"gg", nullptr, nullptr, &c},    {"Missing", nullptr, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CollectionExtensions::GetByName(list, k.name), k.byName) << k.name;
        EXPECT_EQ(CollectionExtensions::ContainsName(list, k.name), k.byName != nullptr) << k.name;
        EXPECT_EQ(CollectionExtensions::GetWithName(list, k.name), k.withName) << k.name;
        EXPECT_EQ(CollectionExtensions::Contains(list, k.name), k.withName != nullptr) << k.name;
        EXPECT_EQ(CollectionExtensions::GetWithNameContaining(list, k.name), k.containing) << k.name;
    }
    // Components answer by their object's name.
    FakeComponent ca{&a};
    const std::vector<FakeComponent*> components{&ca};
    EXPECT_EQ(CollectionExtensions::GetWithName(components, "enemy_a"), &ca);
}

TEST(CollectionExtensions, FirstInactive) {
    FakeObject on{"on", true}, off{"off", false};
    FakeComponent a{&on}, b{&off};
    EXPECT_EQ(CollectionExtensions::GetFirstInactiveOrNull(std::vector<FakeComponent*>{&a, &b}), &b);
    EXPECT_EQ(CollectionExtensions::GetFirstInactiveOrNull(std::vector<FakeComponent*>{&a}), nullptr);
}

TEST(CollectionExtensions, TextLookupsIgnoreAsciiCase) {
    const std::vector<std::string> texts{"Alpha", "beta"};
    EXPECT_TRUE(CollectionExtensions::Contains(texts, "ALPHA"));
    EXPECT_TRUE(CollectionExtensions::ContainsIgnoreCase(texts, "Beta"));
    EXPECT_FALSE(CollectionExtensions::ContainsIgnoreCase(texts, "gamma"));
    // The whole text must match; a prefix such as alph does not count as Alpha.
    EXPECT_FALSE(CollectionExtensions::ContainsIgnoreCase(texts, "alph"));

    const std::map<std::string, int> byLowerName{{"sword", 3}};
    EXPECT_EQ(CollectionExtensions::GetWithCaseInsensitiveNameOrNull(byLowerName, "SwOrD"), 3);
    // A miss takes its form from the value type: nullopt for plain values such as int, a null
    // pointer for maps of pointers, as the last check shows.
    EXPECT_EQ(CollectionExtensions::GetWithCaseInsensitiveNameOrNull(byLowerName, "shield"), std::nullopt);
    FakeObject o{"x"};
    const std::map<std::string, FakeObject*> objects{{"x", &o}};
    EXPECT_EQ(CollectionExtensions::GetWithCaseInsensitiveNameOrNull(objects, "X"), &o);
    EXPECT_EQ(CollectionExtensions::GetWithCaseInsensitiveNameOrNull(objects, "y"), nullptr);
}

TEST(CollectionExtensions, AddIfNotPresentAndConcatenation) {
    std::vector<int> list{1};
    EXPECT_FALSE(CollectionExtensions::AddIfNotPresent(list, 1));
    EXPECT_TRUE(CollectionExtensions::AddIfNotPresent(list, 2));
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
    // Returns a new list with the second appended, where AddIfNotPresent changes the list it is
    // given and reports whether it did.
    EXPECT_EQ(CollectionExtensions::AddAndReturn(list, std::vector<int>{3, 4}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.size(), 2u);  // the original is untouched
}

TEST(CollectionExtensions, Base64RoundTrips) {
    struct Case {
        const char* text;
        const char* base64;
    };
    // The rows walk through the padding: one leftover byte gives two equals signs, two give one,
    // and a full group of three gives none. The last text is 10 bytes of UTF-8, three groups and
    // one byte over, so it ends in two.
    const Case cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"h\xC3\xA9llo \xE2\x9C\x93", "aMOpbGxvIOKckw=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollectionExtensions::Base64Encode(c.text), c.base64) << c.text;
        EXPECT_EQ(CollectionExtensions::Base64Decode(c.base64), c.text) << c.base64;
    }
    // Covers every byte value, including zero, which would cut the text short if it were handled
    // as a C string.
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes += char(i);
    EXPECT_EQ(CollectionExtensions::Base64Decode(CollectionExtensions::Base64Encode(allBytes)), allBytes);
}

TEST(CollectionExtensions, MalformedBase64Throws) {
    // In order: a length that is no multiple of four, a lone character too short for one byte,
    // data after padding, a character outside the alphabet, padding at the front, and padding in
    // the middle.
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zg=", "Zg==Zg=="}) {
        EXPECT_THROW(CollectionExtensions::Base64Decode(bad), std::invalid_argument) << bad;
    }
}

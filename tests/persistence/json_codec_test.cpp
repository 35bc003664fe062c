/*
 * Pins down the JSON text of saved records: how floats are spelled, which members are written in
 * each style, what reading tolerates and what it rejects. Records list their members through a
 * visit method, and the codec uses that one list for both writing and reading, so most tests write
 * a record, compare the exact text and read it back. The last test compares the streaming writer
 * with a tree-built reference over records that cover many member kinds. Rejected input is
 * expected to surface as a standard exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "persistence/common_player_data.hpp"
#include "persistence/json/float_text.hpp"
#include "persistence/json/json_codec.hpp"
#include "persistence/player_settings.hpp"
#include "sample_snapshot.hpp"

using orb_utils::json::JsonStyle;
using orb_utils::json::RecordCodec;
using runtime::services::common_player_data::data::CommonPlayerData;
using runtime::services::player_settings::PlayerSettings;

TEST(FloatText, ShortestLocaleFreeTextReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  // Whole numbers carry no decimal point and small ones use a two-digit exponent; the text is
  // compared exactly, so a different but equal spelling fails.
  const Case cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {-3.0f, "-3"}, {0.1f, "0.1"}, {0.0f, "0"}, {1e-7f, "1e-07"}};
  for (const auto& c : cases) {
    EXPECT_EQ(orb_utils::json::FormatFloat(c.value), c.text);
    EXPECT_EQ(orb_utils::json::ParseFloat(c.text), c.value);
  }
  // Every float reads back bit for bit, including awkward ones.
  for (float f : {3.14159274f, 1e38f, -1e-38f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(), 16777217.0f}) {
    EXPECT_EQ(orb_utils::json::ParseFloat(orb_utils::json::FormatFloat(f)), f);
  }
}

TEST(FloatText, VectorTextNeedsExactlyItsPieces) {
  float v[3];
  EXPECT_TRUE(orb_utils::json::SplitFloats("1.5|2|-3", v));
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[2], -3.0f);
  // An empty piece, a missing or extra piece, a decimal comma, a leading space and a letter each
  // reject the whole text instead of giving a partial vector.
  for (const char* bad : {"", "1|2", "1|2|3|4", "1||3", "1|2|", "1,5|2|3", " 1|2|3", "1|2|x", "|1|2"})
    EXPECT_FALSE(orb_utils::json::SplitFloats(bad, v)) << bad;
}

TEST(RecordJson, FreshPlayerDataIsCompactFlatJsonInDeclarationOrder) {
  EXPECT_EQ(RecordCodec<CommonPlayerData>::Write(CommonPlayerData{}, JsonStyle::Flat), R"({"Level":3,"Money":300})");
  PlayerSettings settings;
  settings.VolumeValue = 0.1f;
  EXPECT_EQ(RecordCodec<PlayerSettings>::Write(settings, JsonStyle::Flat),
            R"({"LanguageIndex":0,"FontSizeIndex":0,"ResolutionIndex":0,"WindowedMode":false,"VolumeValue":0.1})");
}

TEST(RecordJson, SettingsLeaveOutNoneAndDefaultMembers) {
  sample::GameState state;
  sample::SaveState knight;
  knight.Prefab = "Player";
  knight.Uid = sample::Uid{1};
  knight.Position = glm::vec3(1.5f, 2.0f, -3.0f);
  sample::SaveState zero;
  // Uid is present but holds the default 0. It must be written as {} and not dropped, or reading
  // could not tell it from an absent Uid.
  zero.Uid = sample::Uid{0};
  // Only Minutes differs from its default, so the zero members around it are left out of the text.
  zero.Timer = sample::Timer{0, 2, 0};
  state.SaveState = {knight, zero};
  auto text = RecordCodec<sample::GameState>::Write(state, JsonStyle::Settings);
  EXPECT_EQ(text,
            R"({"SaveState":[{"Prefab":"Player","Uid":{"_value":1},"Position":"1.5|2|-3"},)"
            R"({"Timer":{"Minutes":2},"Uid":{}}]})");
  auto back = RecordCodec<sample::GameState>::Read(text);
  EXPECT_EQ(back, state);
  ASSERT_TRUE(back.SaveState[1].Uid);
  EXPECT_EQ(back.SaveState[1].Uid->_value, 0);
}

TEST(RecordJson, RotationRoundTripsAsFourComponents) {
  sample::GameState state;
  sample::SaveState s;
  // The constructor takes w first but the text puts it last, so w = 1 ends up as the final piece
  // of "0|0.5|-0.25|1".
  s.Rotation = glm::quat(1.0f, 0.0f, 0.5f, -0.25f);  // w, x, y, z
  state.SaveState = {s};
  auto text = RecordCodec<sample::GameState>::Write(state, JsonStyle::Settings);
  EXPECT_NE(text.find(R"("Rotation":"0|0.5|-0.25|1")"), std::string::npos) << text;
  EXPECT_EQ(RecordCodec<sample::GameState>::Read(text), state);
}

TEST(RecordJson, MissingMembersKeepNewRecordValues) {
  // Level is absent and keeps the value of a new record, while the unknown member is skipped
  // together with its nested array.
  auto data = RecordCodec<CommonPlayerData>::Read(R"({"Money":12,"Unknown":[1,2]})");
  EXPECT_EQ(data.Level, app::EScene::Level_01);
  EXPECT_EQ(data.Money, 12);
  // An explicit null counts as a missing member, not as a type error.
  EXPECT_EQ(RecordCodec<CommonPlayerData>::Read(R"({"Level":null})"), CommonPlayerData{});
}

// Bad input never crashes and never escapes as anything but an exception the stores catch.
TEST(RecordJson, BadInputRaisesReadErrors) {
  // Three kinds of deep nesting: unclosed arrays, unclosed objects, and a balanced text whose
  // syntax is correct, so it has to be refused for its depth or its type.
  std::string deep(20000, '[');
  std::string deepObject;
  for (int i = 0; i < 50000; ++i) deepObject += R"({"SaveState":)";
  std::string deepValid = R"({"Money":)" + std::string(20000, '[') + std::string(20000, ']') + "}";
  // Numbers must fit the member exactly. 4294967296 is 2^32 and would become 0 if cut to 32 bits,
  // and -2147483649 is one below the smallest 32-bit value. The binary case passes its length of
  // 11 because a plain C string would end at the leading zero byte.
  const std::string cases[] = {
      deepValid,
      "",
      "{",
      R"({"Level":3,"Mon)",
      std::string("\x00\xff\xfe\x01garbage", 11),
      "\xef\xbb\xbf",
      deep,
      deepObject,
      R"({"Level":1e400,"Money":1})",
      R"({"Money":99999999999999999999999})",
      R"({"Money":4294967296})",
      R"({"Money":-2147483649})",
      R"({"Money":1.5})",
      R"({"Money":"300"})",
      R"({"Level":true})",
      R"([1,2,3])",
      R"("text")",
      R"(null)",
      R"({"Level":3} trailing)",
  };
  for (const auto& text : cases) {
    EXPECT_THROW(RecordCodec<CommonPlayerData>::Read(text), std::exception) << text.substr(0, 40);
  }
  // These are all well-formed JSON except perhaps for number range; the errors sit in nested
  // members whose type, piece count or magnitude doesn't fit the record.
  const std::string snapshots[] = {
      R"({"SaveState":{}})",
      R"({"SaveState":[{"Position":"1|2"}]})",
      R"({"SaveState":[{"Position":[1,2,3]}]})",
      R"({"SaveState":[{"Rotation":"1|2|3"}]})",
      R"({"SaveState":[{"Uid":5}]})",
      R"({"SaveState":[{"Uid":{"_value":"x"}}]})",
      R"({"SaveState":[{"Timer":{"Hours":1e10}}]})",
      R"({"SaveState":[{"Prefab":7}]})",
      R"({"SaveState":[{"IsCamera":1}]})",
      R"({"SaveState":[{"Position":"1|2|1e999"}]})",
  };
  for (const auto& text : snapshots) {
    EXPECT_THROW(RecordCodec<sample::GameState>::Read(text), std::exception) << text;
  }
}

TEST(RecordJson, LargeButValidNumbersRead) {
  auto data = RecordCodec<CommonPlayerData>::Read(R"({"Level":9,"Money":2147483647})");
  EXPECT_EQ(data.Money, 2147483647);
  EXPECT_EQ(data.Level, app::EScene::Level_07);
  auto settings = RecordCodec<PlayerSettings>::Read(R"({"VolumeValue":3.4e38})");
  // The largest float is about 3.403e38, so 3.4e38 is accepted, while 3.5e38 below must throw
  // instead of turning into infinity.
  EXPECT_FLOAT_EQ(settings.VolumeValue, 3.4e38f);
  EXPECT_THROW(RecordCodec<PlayerSettings>::Read(R"({"VolumeValue":3.5e38})"), std::exception);
}

TEST(RecordJson, InvalidTextInARecordFailsToWrite) {
  sample::GameState state;
  sample::SaveState s;
  // The bytes 0xff and 0xfe never occur in UTF-8, so this string has no valid JSON form and the
  // write throws.
  s.Prefab = std::string("\xff\xfe", 2);
  state.SaveState = {s};
  EXPECT_THROW(RecordCodec<sample::GameState>::Write(state, JsonStyle::Settings), std::exception);
}

namespace {
// A negative value and a 16-bit base check that enums are written as signed numbers of their own
// width.
enum class Shade : std::int16_t { None = 0, Dark = -3, Light = 7 };

struct Inner {
  std::int32_t Count = 0;
  std::string Name;
  template <class V>
  void visit(V& v) {
    v("Count", Count);
    v("Name", Name);
  }
  bool operator==(const Inner&) const = default;
};

// Every member kind a record may hold, and names that need escaping.
struct Everything {
  bool Flag = false;
  std::int64_t Big = 0;
  std::uint64_t Huge = 0;
  float Ratio = 0.0f;
  double Precise = 0.0;
  Shade Tone = Shade::None;
  std::string Text;
  glm::vec2 Flat{0.0f};
  glm::vec3 Point{0.0f};
  // All four components start at zero, which is not the identity rotation; that would have w = 1.
  glm::quat Turn{0.0f, 0.0f, 0.0f, 0.0f};
  std::optional<Inner> Child;
  std::vector<Inner> Children;
  std::vector<std::optional<std::int32_t>> Gaps;
  std::vector<std::vector<float>> Grid;
  std::int32_t Odd = 0;
  template <class V>
  void visit(V& v) {
    v("Flag", Flag);
    v("Big", Big);
    v("Huge", Huge);
    v("Ratio", Ratio);
    v("Precise", Precise);
    v("Tone", Tone);
    v("Text", Text);
    v("Flat", Flat);
    v("Point", Point);
    v("Turn", Turn);
    v("Child", Child);
    v("Children", Children);
    v("Gaps", Gaps);
    v("Grid", Grid);
    // The name holds a quote, a backslash, a tab, a control byte and a two-byte UTF-8 letter, so
    // member names go through escaping just as values do.
    v("say \"\\\t\x01 \xc3\xa9", Odd);
  }
};
}  // namespace

// The writer streams text instead of building the library's tree; the bytes must be the tree's.
TEST(RecordJson, StreamedTextIsTheTreeText) {
  const float inf = std::numeric_limits<float>::infinity();
  // Case 0 is left untouched to cover a record made only of defaults.
  std::vector<Everything> cases(6);
  cases[1].Flag = true;
  cases[1].Big = std::numeric_limits<std::int64_t>::min();
  cases[1].Huge = std::numeric_limits<std::uint64_t>::max();
  cases[1].Ratio = 0.1f;
  cases[1].Precise = 1e300;
  cases[1].Tone = Shade::Dark;
  // Mixes short escapes, control bytes, DEL and UTF-8 sequences of two, three and four bytes.
  cases[1].Text = "quote \" slash \\ tab \t nl \n bell \x07 del \x7f \xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80";
  cases[1].Flat = {1.5f, -0.0f};
  cases[1].Point = {1e-7f, 3.4e38f, 16777217.0f};
  cases[1].Turn = glm::quat(1.0f, 0.0f, 0.5f, -0.25f);
  cases[1].Odd = 4;
  cases[2].Child = Inner{};
  // The first and last items equal a default Inner, so the Settings style meets default objects
  // inside a list, where dropping one would shift the others.
  cases[2].Children = {Inner{}, Inner{3, "a"}, Inner{0, ""}};
  cases[2].Gaps = {std::nullopt, 0, -5, std::nullopt};
  cases[2].Grid = {{}, {0.0f, 2.5f}, {}};
  // JSON has no number for NaN or infinity, so this case checks that both writers choose the same
  // substitute.
  cases[3].Ratio = std::numeric_limits<float>::quiet_NaN();
  cases[3].Precise = -inf;
  cases[3].Point = {inf, -inf, 0.0f};
  cases[4].Ratio = 2.0f;
  // This is beyond 2^53, where a double can't hold every integer, so both writers must print the
  // same rounded value.
  cases[4].Precise = 123456789012345678.0;
  cases[4].Tone = Shade::Light;
  cases[4].Child = Inner{-1, "x"};
  cases[5].Text = std::string(5000, 'w');
  cases[5].Children.resize(300, Inner{7, "seven"});
  for (size_t i = 0; i < cases.size(); ++i) {
    for (auto style : {JsonStyle::Flat, JsonStyle::Settings}) {
      // The tree's dump is the reference, and the comparison is by bytes, so member order, spacing
      // and escapes count too.
      EXPECT_EQ(orb_utils::json::WriteRecord(cases[i], style),
                orb_utils::json::detail::toJson(cases[i], style).dump())
          << "case " << i << (style == JsonStyle::Flat ? " flat" : " settings");
    }
  }
  // An empty item of a list is written as null and reads back empty.
  auto back = orb_utils::json::ReadRecord<Everything>(orb_utils::json::WriteRecord(cases[2], JsonStyle::Settings));
  EXPECT_EQ(back.Gaps, cases[2].Gaps);
  EXPECT_EQ(back.Children, cases[2].Children);
  EXPECT_EQ(back.Grid, cases[2].Grid);
}

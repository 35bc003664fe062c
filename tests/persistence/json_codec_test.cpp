#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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
  zero.Uid = sample::Uid{0};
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
  s.Rotation = glm::quat(1.0f, 0.0f, 0.5f, -0.25f);  // w, x, y, z
  state.SaveState = {s};
  auto text = RecordCodec<sample::GameState>::Write(state, JsonStyle::Settings);
  EXPECT_NE(text.find(R"("Rotation":"0|0.5|-0.25|1")"), std::string::npos) << text;
  EXPECT_EQ(RecordCodec<sample::GameState>::Read(text), state);
}

TEST(RecordJson, MissingMembersKeepNewRecordValues) {
  auto data = RecordCodec<CommonPlayerData>::Read(R"({"Money":12,"Unknown":[1,2]})");
  EXPECT_EQ(data.Level, app::EScene::Level_01);
  EXPECT_EQ(data.Money, 12);
  EXPECT_EQ(RecordCodec<CommonPlayerData>::Read(R"({"Level":null})"), CommonPlayerData{});
}

// Bad input never crashes and never escapes as anything but an exception the stores catch.
TEST(RecordJson, BadInputRaisesReadErrors) {
  std::string deep(20000, '[');
  std::string deepObject;
  for (int i = 0; i < 50000; ++i) deepObject += R"({"SaveState":)";
  std::string deepValid = R"({"Money":)" + std::string(20000, '[') + std::string(20000, ']') + "}";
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
  EXPECT_FLOAT_EQ(settings.VolumeValue, 3.4e38f);
  EXPECT_THROW(RecordCodec<PlayerSettings>::Read(R"({"VolumeValue":3.5e38})"), std::exception);
}

TEST(RecordJson, InvalidTextInARecordFailsToWrite) {
  sample::GameState state;
  sample::SaveState s;
  s.Prefab = std::string("\xff\xfe", 2);
  state.SaveState = {s};
  EXPECT_THROW(RecordCodec<sample::GameState>::Write(state, JsonStyle::Settings), std::exception);
}

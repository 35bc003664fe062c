/*
 * Numbers the scenes and converts between a scene and its name in both directions, all usable at
 * compile time.
 */
#pragma once
// The scenes of the game; a value's name is its scene's name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

enum class EScene : std::int32_t {
  SplashScene = 0,
  MainMenu = 1,
  LoadingScene = 2,
  Level_01 = 3,
  Level_02 = 4,
  Level_03 = 5,
  Level_04 = 6,
  Level_05 = 7,
  Level_06 = 8,
  Level_07 = 9,
};

// This is a range test, so the level values must stay next to each other.
constexpr bool IsLevelScene(EScene scene) { return scene >= EScene::Level_01 && scene <= EScene::Level_07; }

constexpr std::string_view SceneName(EScene scene) {
  switch (scene) {
    case EScene::SplashScene: return "SplashScene";
    case EScene::MainMenu: return "MainMenu";
    case EScene::LoadingScene: return "LoadingScene";
    case EScene::Level_01: return "Level_01";
    case EScene::Level_02: return "Level_02";
    case EScene::Level_03: return "Level_03";
    case EScene::Level_04: return "Level_04";
    case EScene::Level_05: return "Level_05";
    case EScene::Level_06: return "Level_06";
    case EScene::Level_07: return "Level_07";
  }
  return {};
}

// Tries the values 0 to 9, so Level_07 must stay last and the values without gaps; "Level_01"
// matches at 3. Unknown names, the empty one included, give nullopt.
constexpr std::optional<EScene> SceneFromName(std::string_view name) {
  for (int i = 0; i <= static_cast<int>(EScene::Level_07); ++i)
    if (SceneName(static_cast<EScene>(i)) == name) return static_cast<EScene>(i);
  return std::nullopt;
}

}  // namespace app

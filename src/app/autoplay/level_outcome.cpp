/*
 * Settles at construction which of two sources tells the level's result, and Result then keeps to
 * that one. If a window named LEVEL_COMPLETE is bound, the active window's name decides; otherwise
 * the stage of the first entity in the filter does. With neither such a window nor a world, the
 * result stays none.
 */
#include "app/autoplay/level_outcome.hpp"

#include <string>

#include "app/autoplay/autoplay_bot.hpp"
#include "app/autoplay/ui_sight.hpp"
#include "di/container.hpp"
#include "ecs/game/components/components.hpp"
#include "entities/world.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace app::autoplay {

using ecs::game::components::EGameStage;
using ecs::game::components::GameStageComponent;

struct LevelOutcome::Stage {
  // A weak hold that doesn't prolong the world's life; Result tests it before it touches the
  // filter made from that world.
  std::weak_ptr<entities::World> world;
  entities::Filter<entities::Inc<GameStageComponent>> filter;
};

LevelOutcome::LevelOutcome(di::Container& c) {
  for (const auto& window : c.resolveAll<simple_ui::abstracts::IWindow>())
    if (window && window->Name() == BotButtons::LEVEL_COMPLETE) _endScreens = true;
  if (_endScreens) return;
  if (auto world = c.tryResolve<entities::World>())
    _stage = std::make_unique<Stage>(Stage{world, world->filter<entities::Inc<GameStageComponent>>()});
}

LevelOutcome::~LevelOutcome() = default;

std::optional<LevelResultKind> LevelOutcome::Result(const UiSight& sight) const {
  if (_endScreens) {
    const std::string window = sight.ActiveWindow();
    if (window == BotButtons::LEVEL_COMPLETE) return LevelResultKind::Won;
    if (window == BotButtons::GAME_OVER) return LevelResultKind::Lost;
    return std::nullopt;
  }
  if (!_stage || _stage->world.expired() || _stage->filter.empty()) return std::nullopt;
  const EGameStage stage = _stage->filter.get<GameStageComponent>(0).Value;
  if (stage == EGameStage::Complete) return LevelResultKind::Won;
  if (stage == EGameStage::Lose) return LevelResultKind::Lost;
  return std::nullopt;
}

}  // namespace app::autoplay

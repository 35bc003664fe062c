// Damage, health and death through the level's systems group, one frame per blow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "di/signal_bus.hpp"
#include "ecs/level_fixture.hpp"
#include "engine/core/log.hpp"
#include "game/combat/fighters.hpp"
#include "game/combat/signals/game_signals.hpp"

namespace combat_test {
namespace {

using namespace ecs::game::components;
using runtime::signals::SignalHpBarUpdate;

class DamageTest : public ecs_test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    loadLevel();
    bus = context->container().resolve<di::SignalBus>();
  }
  // Death requests stay until the state machines take them; count one per frame and clear it.
  int takeDeathRequest(entities::Entity e) {
    int n = 0;
    if (e.has<EventChangeNpcStateComponent>() && e.get<EventChangeNpcStateComponent>().State == ENpcState::Death) ++n;
    if (e.has<EventChangeLevelStateComponent>() && e.get<EventChangeLevelStateComponent>().State == ELevelState::Death)
      ++n;
    e.del<EventChangeNpcStateComponent>();
    e.del<EventChangeLevelStateComponent>();
    return n;
  }
  std::shared_ptr<di::SignalBus> bus;
};

TEST_F(DamageTest, BlowsLowerHealthAndKillOnce) {
  struct Case {
    const char* name;
    bool knight;
    int32_t startHp;
    std::vector<int32_t> blows;  // one per frame
    int32_t hpAfter;
    int deaths;
    std::vector<int> hpSignals;
  } cases[] = {
      {"knight hit once", true, 3, {1}, 2, 0, {2}},
      {"knight's last point", true, 1, {1}, 0, 1, {0}},
      {"knight hit again when dead", true, 1, {1, 1}, 0, 1, {0}},
      {"enemy survives", false, 2, {1}, 1, 0, {}},
      {"perfect counter on one point", false, 1, {3}, -2, 1, {}},
      {"dead enemy hit again", false, 1, {1, 1, 3}, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    entities::Entity e = makeFighter(*world, c.knight, c.startHp, c.name);
    std::vector<int> heard;
    bool requestBeforeSignal = false;
    auto sub = bus->subscribe<SignalHpBarUpdate>([&](const SignalHpBarUpdate& s) {
      heard.push_back(s.Hp);
      EXPECT_EQ(s.Position, engine::Vec2(0.f, 0.f));
      requestBeforeSignal |= e.has<EventChangeLevelStateComponent>();
    });
    int deaths = 0;
    for (int32_t blow : c.blows) {
      e.get<EventTakeDamageComponent>().Value = blow;
      eng().runFrames(1);
      EXPECT_FALSE(e.has<EventTakeDamageComponent>());
      EXPECT_FALSE(e.has<EventInitDeathComponent>());
      deaths += takeDeathRequest(e);
    }
    EXPECT_EQ(e.get<HpComponent>().Value, c.hpAfter);
    EXPECT_EQ(deaths, c.deaths);
    EXPECT_EQ(e.has<DeadComponent>(), c.deaths > 0);
    EXPECT_EQ(heard, c.hpSignals);
    EXPECT_FALSE(requestBeforeSignal);  // the HUD hears the last point before the death is asked for
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    sub.dispose();
  }
}

// One frame, several blows: each fighter takes its own, the knight's report comes once with what is
// left of its health, every request is spent, and a request on an entity without health waits
// untouched, as it always has.
TEST_F(DamageTest, BlowsOfOneFrameAreAllSpentAndTheKnightIsReportedOnce) {
  engine::LogCapture log;
  const entities::Entity knight = makeFighter(*world, true, 5, "Knight");
  std::vector<entities::Entity> enemies;
  for (int i = 0; i < 4; ++i) enemies.push_back(makeFighter(*world, false, 10, "Enemy" + std::to_string(i)));
  const entities::Entity dead = makeFighter(*world, false, 1, "Fallen");
  dead.get<DeadComponent>();
  const entities::Entity healthless = world->create();
  healthless.get<EventTakeDamageComponent>().Value = 4;
  std::vector<int> heard;
  std::vector<int32_t> enemyHpHeard;
  auto sub = bus->subscribe<SignalHpBarUpdate>([&](const SignalHpBarUpdate& s) {
    heard.push_back(s.Hp);
    for (entities::Entity e : enemies) enemyHpHeard.push_back(e.get<HpComponent>().Value);
  });
  for (size_t i = 0; i < enemies.size(); ++i) {
    enemies[i].get<EventTakeDamageComponent>().Value = static_cast<int32_t>(i + 1);
    if (i == 1) knight.get<EventTakeDamageComponent>().Value = 2;
  }
  dead.get<EventTakeDamageComponent>().Value = 1;
  eng().runFrames(1);
  for (size_t i = 0; i < enemies.size(); ++i) {
    EXPECT_EQ(enemies[i].get<HpComponent>().Value, 10 - static_cast<int32_t>(i + 1));
    EXPECT_FALSE(enemies[i].has<EventTakeDamageComponent>());
  }
  EXPECT_EQ(knight.get<HpComponent>().Value, 3);
  EXPECT_EQ(heard, std::vector<int>{3});
  // Heard after the walk: every blow of the frame is already in.
  EXPECT_EQ(enemyHpHeard, (std::vector<int32_t>{9, 8, 7, 6}));
  EXPECT_FALSE(knight.has<EventTakeDamageComponent>());
  EXPECT_FALSE(dead.has<EventTakeDamageComponent>());
  EXPECT_EQ(dead.get<HpComponent>().Value, 1);
  ASSERT_TRUE(healthless.has<EventTakeDamageComponent>());
  EXPECT_EQ(healthless.get<EventTakeDamageComponent>().Value, 4);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
  sub.dispose();
}

TEST_F(DamageTest, FighterWithoutAFittingViewIsLoggedAndSkipped) {
  engine::Object* plain = engine::Object::create("Plain");
  auto& plainView = plain->addComponent<ecs::views::LinkableView>();
  struct Case {
    const char* name;
    ecs::views::ILinkable* view;
    const char* message;
  } cases[] = {
      {"no view", nullptr, "has no view"},
      {"view without health", &plainView, "is not ecs::views::IHasHp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    entities::Entity e = world->create();
    e.get<NpcComponent>();
    e.get<HpComponent>().Value = 1;
    e.get<LinkComponent>().View = c.view;
    e.get<EventTakeDamageComponent>().Value = 1;
    // The report comes once the frame's blows are all counted, the ones after it included.
    const entities::Entity fit = makeFighter(*world, false, 5, "Fit");
    fit.get<EventTakeDamageComponent>().Value = 2;
    int32_t fitHpAtReport = 0;
    const int sink = engine::log::addSink([&](engine::LogLevel, const std::string& line) {
      if (line.find("[DamageRegisterSystem]") != std::string::npos) fitHpAtReport = fit.get<HpComponent>().Value;
    });
    eng().runFrames(1);
    engine::log::removeSink(sink);
    EXPECT_EQ(fitHpAtReport, 3);
    EXPECT_EQ(fit.get<HpComponent>().Value, 3);
    EXPECT_FALSE(fit.has<EventTakeDamageComponent>());
    EXPECT_EQ(e.get<HpComponent>().Value, 1);
    EXPECT_FALSE(e.has<EventTakeDamageComponent>());
    EXPECT_FALSE(e.has<DeadComponent>());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, std::string("[DamageRegisterSystem] Entity")));
    EXPECT_TRUE(log.contains(c.message));
    // a death mark on such a fighter is reported by the death step the same way
    log.clear();
    e.get<EventInitDeathComponent>();
    eng().runFrames(1);
    EXPECT_FALSE(e.has<EventInitDeathComponent>());
    EXPECT_FALSE(e.has<EventChangeNpcStateComponent>());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[DeathSystem] Entity"));
  }
}

}  // namespace
}  // namespace combat_test

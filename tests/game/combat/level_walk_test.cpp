// The fight's rules end to end on the test level: a fixture knight walks to the finish, is stopped
// by each trigger, crosses each link, and scripted blows kill each enemy once and the knight once.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "di/signal_bus.hpp"
#include "ecs/core/system_table.hpp"
#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/combat/fighters.hpp"
#include "game/combat/signals/game_signals.hpp"

namespace combat_test {
namespace {

using namespace ecs::game::components;
using ecs::utils::EcsExtensions;
using engine::nav::NavAgent;

// The knight as links and health see it: an agent, starting health, mortal.
class WalkingKnightView : public TestFighterView, public ecs::views::IHasNavMeshAgent {
 public:
  NavAgent* GetAgent() const override { return getComponent<NavAgent>(); }
};

class LevelWalkTest : public ecs_test::LevelFixture {};

TEST_F(LevelWalkTest, KnightWalksStopsCrossesAndFightersDieOnce) {
  // The rules without the level's combat referee, which would take the stop requests counted here.
  {
    ecs::core::SystemTable::OmitRow noReferee(ecs::core::ESystemRow::LevelStateSystem);
    loadLevel();
  }
  eng().runFrames(1);
  engine::LogCapture log;
  EcsExtensions::SetStage(*world, EGameStage::Play);
  auto bus = context->container().resolve<di::SignalBus>();
  std::vector<int> hud;
  auto sub = bus->subscribe<runtime::signals::SignalHpBarUpdate>(
      [&](const runtime::signals::SignalHpBarUpdate& s) { hud.push_back(s.Hp); });

  // The enemies get views with health, linked the way the enemy factory links its views, and the
  // triggers name those views.
  std::map<std::string, entities::Entity> enemies;
  std::map<ecs::views::LinkableView*, ecs::views::LinkableView*> fighterOf;
  for (const char* name : {"Enemy_01", "Enemy_02", "Enemy_03"}) {
    engine::Object* o = eng().scenes().find(name);
    auto& view = o->addComponent<TestFighterView>();
    entities::Entity e = world->create();
    e.get<NpcComponent>();
    e.get<HpComponent>().Value = view.GetStartHp();
    EcsExtensions::LinkView(e, &view);
    enemies[name] = e;
    fighterOf[o->getComponent<ecs::views::LinkableView>()] = &view;
  }
  for (const char* name : {"Trigger_01", "Trigger_02"})
    for (auto*& v : eng().scenes().find(name)->getComponent<ecs::views::DistanceTriggerView>()->_activatedViews)
      v = fighterOf.at(v);

  // The knight: placed at the start, walking to the finish with link traversal left to the game.
  auto sv = context->container().resolve<ecs::utils::ScreenVariables>();
  entities::Entity knight = first<PlayerComponent>();
  engine::Object* body = engine::Object::create("WalkingKnight");
  body->transform().setPosition(sv->GetTransformPoint("PlayerStart").position());
  auto* agent = &body->addComponent<NavAgent>();
  agent->autoTraverseOffMeshLink = false;
  auto* view = &body->addComponent<WalkingKnightView>();
  view->_startHp = 3;
  EcsExtensions::LinkView(knight, view);
  knight.get<HpComponent>().Value = view->GetStartHp();
  const engine::Vec3 finish = sv->GetTransformPoint("PlayerFinish").position();
  ASSERT_TRUE(agent->setDestination(finish));

  entities::Entity levelState = first<LevelStateComponent>();
  int stops = 0, crossings = 0, enemyDeaths = 0;
  bool wasCrossing = false;
  std::vector<std::string> killed;
  for (int frame = 0; frame < 60 * 60 && glm::distance(view->Transform().position(), finish) > 1.5f; ++frame) {
    eng().runFrames(1);
    const bool isCrossing = knight.has<EventOnNavMeshLinkComponent>();
    crossings += isCrossing && !wasCrossing;
    wasCrossing = isCrossing;
    if (levelState.has<EventChangeLevelStateComponent>()) {
      ASSERT_EQ(levelState.get<EventChangeLevelStateComponent>().State, ELevelState::Stop);
      levelState.del<EventChangeLevelStateComponent>();
      ++stops;
      agent->setIsStopped(true);
      // each activated, living enemy takes a counter-attack (3 after a perfect parry) and a late extra blow
      for (auto& [name, e] : enemies) {
        if (!e.has<ActivatedComponent>() || e.has<DeadComponent>()) continue;
        for (int blow : {3, 1}) {
          e.get<EventTakeDamageComponent>().Value = blow;
          eng().runFrames(1);
          if (e.has<EventChangeNpcStateComponent>()) {
            EXPECT_EQ(e.get<EventChangeNpcStateComponent>().State, ENpcState::Death);
            e.del<EventChangeNpcStateComponent>();
            ++enemyDeaths;
            killed.push_back(name);
          }
        }
      }
      agent->setIsStopped(false);
    }
  }
  EXPECT_LE(glm::distance(view->Transform().position(), finish), 1.5f);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(crossings, 2);  // the gap and the step
  EXPECT_EQ(enemyDeaths, 3);
  EXPECT_EQ(killed, (std::vector<std::string>{"Enemy_01", "Enemy_02", "Enemy_03"}));
  for (auto& [name, e] : enemies) EXPECT_EQ(e.get<HpComponent>().Value, -2) << name;

  // At the finish the knight takes four blows: the third kills it, the fourth changes nothing.
  int knightDeaths = 0;
  for (int i = 0; i < 4; ++i) {
    knight.get<EventTakeDamageComponent>().Value = 1;
    eng().runFrames(1);
    if (knight.has<EventChangeLevelStateComponent>()) {
      EXPECT_EQ(knight.get<EventChangeLevelStateComponent>().State, ELevelState::Death);
      knight.del<EventChangeLevelStateComponent>();
      ++knightDeaths;
    }
  }
  EXPECT_EQ(knightDeaths, 1);
  EXPECT_EQ(hud, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(knight.has<DeadComponent>());
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
  for (const auto& line : log.lines()) ADD_FAILURE() << line.text;
}

}  // namespace
}  // namespace combat_test

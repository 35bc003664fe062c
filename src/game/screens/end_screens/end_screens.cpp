/*
 * Runs what happens when a level ends, won or lost. On a win the controller advances the saved
 * level, adds a random reward, saves both, and only then reports and animates, so the stored
 * record never waits for the screen. The views hold the widgets and play the shared entrance,
 * while the controllers own the player data and the once-only flags. The next-level button loads
 * whatever level the record holds by then, and the restart button reloads the current scene.
 */
#include "game/screens/end_screens/end_screens.hpp"

#include <exception>
#include <limits>

#include "engine/core/instantiate.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/combat/signals/game_signals.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "tween/transform_tweens.hpp"

namespace runtime::game::ui::windows {

using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;

namespace {
// A send that throws must not cost the player the win or the record.
void send(runtime::services::analytics::IAnalyticsService* analytics, std::string_view event) {
  // The analytics service is an optional injection, so null is a normal case here.
  if (!analytics) return;
  try {
    analytics->SendRequest(event);
  } catch (const std::exception& e) {
    engine::log::error("[AnalyticsService] \"" + std::string(event) + "\" failed: " + e.what());
  }
}

// Goes through the rectangle's own centre and not the transform's position, so the result does not
// depend on where the pivot sits.
engine::Vec3 rectCentre(const engine::ui::RectTransform& rt) {
  const engine::Vec2 c = rt.rect().center();
  return rt.transformPoint(engine::Vec3(c.x, c.y, 0.f));
}

// The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped:
// 2147483600 + 599 gives 2147484199, which is stored as 2147483647 and does not wrap to a negative
// balance.
int32_t saturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}
}  // namespace

// Guards each use of the saved level, since a record can hold a scene that is no level. It returns
// a replacement and leaves the record itself unchanged.
app::EScene PlayableLevel(app::EScene level, const char* who) {
  if (app::IsLevelScene(level)) return level;
  engine::log::warning(std::string("[") + who + "] The saved level " + std::to_string(static_cast<int>(level)) +
                       " is no level; playing Level_01");
  return app::EScene::Level_01;
}

// ---- level complete ----

void LevelCompleteView::Show(app::EScene currentLevel) {
  object().setActive(true);
  if (_levelN) _levelN->setText(LevelTitle(app::SceneName(currentLevel)));
  _entrance.Play(Back, Top, Bottom);
}

void LevelCompleteView::UpdateCurrency(int32_t value) {
  if (Currency) Currency->setText(std::to_string(value));
}

// Flies a copy of the currency icon from the reward to the counter and changes the number when it
// lands. The result is the new balance, not the amount won. If an icon or the container is
// missing, the number changes at once.
void LevelCompleteView::GetReward(int32_t result) {
  if (!_currencyIcon || !_rewardIcon || !_container) {
    UpdateCurrency(result);
    return;
  }
  engine::Object* copy = engine::instantiate(_currencyIcon->object(), _container);
  copy->transform().setPosition(rectCentre(*_rewardIcon));
  copy->transform().setRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
  // Held weakly because the copy can be destroyed with its container before the flight ends.
  engine::WeakRef<engine::Object> flying = copy;
  tween::worldMove(copy->transform(), rectCentre(*_currencyIcon), FLIGHT)
      .setEase(tween::Ease::Linear)
      .setUpdate(true)
      .onComplete([this, result, flying] {
        UpdateCurrency(result);
        if (engine::Object* o = flying.get()) o->setActive(false);
      });
}

LevelCompleteController::LevelCompleteController(
    std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager)
    : _sceneLoadingManager(std::move(sceneLoadingManager)) {}

void LevelCompleteController::injectFields(di::FieldInjector& in) {
  UiController<LevelCompleteView>::injectFields(in);
  in.optional(_analyticsService);
  in(_commonPlayerData);
  in(_signalBus);
}

// Without a view neither the button nor the currency signal is hooked up, as both serve only the
// view.
void LevelCompleteController::initialize() {
  LevelCompleteView* v = GetView();
  if (!v) return;
  if (v->NextLevel) OnClickAsObservable(*v->NextLevel).subscribe([this] { OnNextLevel(); }).addTo(*v->NextLevel);
  _signalBus->subscribe<runtime::signals::SignalUpdateCurrency>([this](const runtime::signals::SignalUpdateCurrency& s) {
      if (LevelCompleteView* view = GetView()) view->UpdateCurrency(s.Value);
    }).addTo(_subscriptions);
}

void LevelCompleteController::OnShow() {
  if (_finished) return;  // shown again over another window: the level was paid for already
  _finished = true;
  send(_analyticsService.get(), "level_complete");
  OnFinish();
}

void LevelCompleteController::OnFinish() {
  auto& data = _commonPlayerData->GetData();
  // The checked level is used for both the title and the step below, so a record that names no
  // level counts as Level_01 finished and moves on to the one after it.
  const app::EScene finished = PlayableLevel(data.Level, "LevelCompleteController");
  LevelCompleteView* v = GetView();
  if (v) v->Show(finished);
  bool looped = false;
  // Level_03 leads to Level_04 by adding one, which relies on the level scenes having consecutive
  // enum values. Level_07 is the last and wraps to loopedLevel.
  if (finished < app::EScene::Level_07) {
    data.Level = static_cast<app::EScene>(static_cast<int>(finished) + 1);
  } else {
    data.Level = loopedLevel;
    looped = true;
  }
  // The upper bound is exclusive, hence the + 1: rewards run from 300 to 599.
  const int32_t reward = engine::Random::range(REWARD_MIN, REWARD_MAX + 1);
  const int32_t before = data.Money;
  data.Money = saturatingAdd(data.Money, reward);
  _commonPlayerData->Save(data);  // saved before any send or animation: leaving now keeps the reward
  if (looped) send(_analyticsService.get(), "last_level_complete");
  if (!v) return;
  // The counter shows the old balance until the icon lands: with 1000 before and a reward of 450
  // it reads 1000, the reward text "+450", and later 1450.
  v->UpdateCurrency(before);
  if (v->RewardValue) v->RewardValue->setText("+" + std::to_string(reward));
  const int32_t total = data.Money;
  // Tested in the callback before the controller is touched, since the window may be gone when the
  // delay runs out.
  engine::WeakRef<engine::Object> viewObject = &v->object();
  tween::delay(v->transform(), REWARD_DELAY).setUpdate(true).onComplete([this, total, viewObject] {
    if (!viewObject) return;
    if (LevelCompleteView* view = GetView()) view->GetReward(total);
  });
}

void LevelCompleteController::OnNextLevel() {
  // OnFinish has already advanced the saved level, so loading the record's level plays the next
  // one.
  _sceneLoadingManager->LoadScene(PlayableLevel(_commonPlayerData->GetData().Level, "LevelCompleteController"));
}

// ---- game over ----

void GameOverView::Show(const PlayerData& playerData) {
  if (_levelN) _levelN->setText(LevelTitle(app::SceneName(PlayableLevel(playerData.Level, "GameOverView"))));
  _entrance.Play(Back, Top, Bottom);
}

GameOverController::GameOverController(std::shared_ptr<di::SignalBus> signalBus,
                                       std::shared_ptr<::game::scene_loading::ISceneLoadingManager> sceneLoadingManager)
    : _signalBus(std::move(signalBus)), _sceneLoadingManager(std::move(sceneLoadingManager)) {}

void GameOverController::injectFields(di::FieldInjector& in) {
  UiController<GameOverView>::injectFields(in);
  in.optional(_analyticsService);
  in(_commonPlayerData);
}

void GameOverController::initialize() {
  GameOverView* v = GetView();
  if (v && v->Restart) OnClickAsObservable(*v->Restart).subscribe([this] { OnRestart(); }).addTo(*v->Restart);
}

void GameOverController::OnShow() {
  // Runs on each show, so title and entrance are refreshed even when the failure has been reported
  // already.
  if (GameOverView* v = GetView()) v->Show(_commonPlayerData->GetData());
  if (_reported) return;
  _reported = true;
  send(_analyticsService.get(), "level_failed");
}

// The record is not touched by a loss, so the same level is played again.
void GameOverController::OnRestart() { _sceneLoadingManager->ReloadScene(); }

}  // namespace runtime::game::ui::windows

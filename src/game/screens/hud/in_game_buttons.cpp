/*
 * Turns bus signals and button taps into what the HUD shows. The controller's initialize wires
 * both, and a signal reaches the view's methods through a fresh GetView(). OnShow refreshes the
 * view, then pulses the start button or, on a resumed level, goes on to OnStartToPlay.
 * OnStartToPlay does its work once per controller and sends the knight to the finish point.
 * Opening the menu also sets the stage to Pause, which the menu's controller turns back to Play.
 */
#include "game/screens/hud/in_game_buttons.hpp"

#include "ecs/game/components/components.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/combat/player/player_view.hpp"
#include "game/combat/util/view_of.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/end_screens/entrance.hpp"
#include "game/screens/hud/progress_bar.hpp"
#include "game/screens/in_game_menu/in_game_menu.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "tween/transform_tweens.hpp"
#include "tween/ui/ui_tweens.hpp"

namespace runtime::game::ui::windows {

using ecs::game::components::EGameStage;
using ecs::game::components::LinkComponent;
using ecs::game::components::PlayerComponent;
using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;
namespace sig = runtime::signals;

namespace {
void setActive(engine::Component* c, bool value) {
  if (c) c->object().setActive(value);
}
constexpr engine::Color CLEAR{0.f, 0.f, 0.f, 0.f};
constexpr engine::Quat NO_ROTATION{1.f, 0.f, 0.f, 0.f};
}  // namespace

// ---- view ----

void InGameButtonsView::Show(const PlayerData& playerData) {
  if (_levelN) _levelN->setText(LevelTitle(app::SceneName(PlayableLevel(playerData.Level, "InGameButtonsView"))));
  _joystickButtonRT = JoystickButton ? JoystickButton->rectTransform() : nullptr;
  _joystickOriginRT = JoystickOrigin ? JoystickOrigin->rectTransform() : nullptr;
  // Health starts from full, so the first update compares with _maxHp: at 100, a first value of 80
  // flashes and 100 doesn't.
  _lastHp = _maxHp;
  UpdateCurrency(playerData.Money);
  // The layout's colour, read once: a re-show in the middle of a fade would read a faded one.
  if (Tip1 && !_tipColorKnown) {
    _tipColor = Tip1->color;
    _tipColorKnown = true;
  }
}

void InGameButtonsView::UpdateCurrency(int32_t value) {
  if (_currency) _currency->setText(std::to_string(value));
}

void InGameButtonsView::UpdateJoystick(const sig::SignalJoystickUpdate& signal) {
  setActive(JoystickButton, signal.IsPressed);
  setActive(JoystickOrigin, signal.IsPressed);
  if (!signal.IsPressed) return;
  if (_joystickButtonRT) _joystickButtonRT->setAnchoredPosition(signal.ButtonPosition);
  if (_joystickOriginRT) _joystickOriginRT->setAnchoredPosition(signal.OriginPosition);
}

// With _maxHp at 200, 141 is 70.5% and gives _color1; 140 is exactly 70% and gives _color2; 60 is
// 30%, still _color2; 59 gives _color3. With a zero or negative _maxHp, hp itself is taken as the
// percentage.
engine::Color InGameButtonsView::ColorFor(int32_t hp) const {
  const float percent = _maxHp > 0 ? 100.f * static_cast<float>(hp) / static_cast<float>(_maxHp)
                                   : static_cast<float>(hp);
  if (percent > GREEN_ABOVE) return _color1;
  if (percent >= YELLOW_FROM) return _color2;
  return _color3;
}

// Scales the vignette to 3, then to 15, and hides it: two phases of _vignetteDuration, 0.6 s in
// total by default. A finished flash leaves the scale at 15, so the next one closes in from 15 to
// 3 and opens again.
void InGameButtonsView::Flash() {
  if (!Vignette) return;
  engine::Transform& v = *Vignette;
  tween::kill(&v);
  v.object().setActive(true);
  const float d = _vignetteDuration;
  tween::localScale(v, 3.f, d).setEase(tween::Ease::Linear).setTarget(&v);
  // The delay shares its target with the scale tween, so the kill above drops both. Otherwise an
  // old delay would start its growth in the middle of a new flash.
  tween::delay(v, d).setTarget(&v).onComplete([this, d] {
    if (!Vignette) return;
    tween::localScale(*Vignette, 15.f, d).setEase(tween::Ease::Linear).setTarget(Vignette).onComplete([this] {
      if (Vignette) Vignette->object().setActive(false);
    });
  });
}

void InGameButtonsView::UpdateHpBar(const sig::SignalHpBarUpdate& signal) {
  // Compared before _lastHp is overwritten below. A heal or a repeated value repaints the bar
  // without a flash.
  if (signal.Hp < _lastHp) Flash();
  _currentColor = ColorFor(signal.Hp);
  // The casts avoid integer division, which would give 0 for 45 of 100; a zero _maxHp gives ratio
  // 0.
  const float ratio = _maxHp != 0 ? static_cast<float>(signal.Hp) / static_cast<float>(_maxHp) : 0.f;
  if (_hpBar) _hpBar->Repaint(ratio, _currentColor);
  _lastHp = signal.Hp;
}

// The tip fades in over 0.6 s. Then the finger appears and moves 100 along y until 1.9 s, while
// the tip shrinks to 0.85 until 1.8 s. At 3 s a last 0.1 s tween runs, and both are hidden and put
// back.
void InGameButtonsView::InitTip1() {
  if (!Tip1 || !Finger1) return;
  tween::kill(Tip1);
  tween::kill(Finger1);
  Tip1->object().setActive(true);
  // Covers a tip that comes before Show. The colour must be read before the image is cleared, or
  // the fade would end at transparent.
  if (!_tipColorKnown) {
    _tipColor = Tip1->color;
    _tipColorKnown = true;
  }
  Tip1->setColor(CLEAR);
  const engine::Vec2 fingerHome = Finger1->anchoredPosition();
  tween::color(*Tip1, _tipColor, 0.6f).onComplete([this, fingerHome] {
    Finger1->object().setActive(true);
    tween::localScale(*Tip1->rectTransform(), 0.85f, 1.2f).setTarget(Tip1);
    tween::anchorPos(*Finger1, fingerHome + engine::Vec2(0.f, 100.f), 1.3f);
  });
  // Targets Tip1, not the rect transform it is created on, so the kill(Tip1) at the top also stops
  // a hide still pending from an earlier call.
  tween::delay(*Tip1->rectTransform(), 3.f).setTarget(Tip1).onComplete([this, fingerHome] {
    tween::fade(*Tip1, 1.f, 0.1f).onComplete([this, fingerHome] {
      Tip1->object().setActive(false);
      tween::localScale(*Tip1->rectTransform(), 1.f, 0.1f);
      tween::kill(Finger1);
      Finger1->object().setActive(false);
      Finger1->setAnchoredPosition(fingerHome);
    });
  });
}

// Same steps as InitTip1 on a shorter clock: the fade-in ends at 0.6 s and the tip is hidden at
// about 1.4 s. The colour is first read here, as Show keeps just Tip1's.
void InGameButtonsView::InitTip2() {
  if (!Tip2 || !Finger2) return;
  Tip2->object().setActive(true);
  if (!_tip2ColorKnown) {
    _tip2Color = Tip2->color;
    _tip2ColorKnown = true;
  }
  const engine::Color full = _tip2Color;
  Tip2->setColor(CLEAR);
  const engine::Vec2 fingerHome = Finger2->anchoredPosition();
  tween::color(*Tip2, full, 0.6f).onComplete([this, fingerHome] {
    Finger2->object().setActive(true);
    tween::localScale(*Tip2->rectTransform(), 0.65f, 1.2f).setTarget(Tip2);
    tween::anchorPos(*Finger2, fingerHome + engine::Vec2(0.f, 100.f), 0.85f);
  });
  tween::delay(*Tip2->rectTransform(), 1.3f).setTarget(Tip2).onComplete([this, fingerHome] {
    tween::fade(*Tip2, 1.f, 0.1f).onComplete([this, fingerHome] {
      Tip2->object().setActive(false);
      tween::localScale(*Tip2->rectTransform(), 1.f, 0.1f);
      // The finger's move would end at 1.45 s and this runs at about 1.4 s, so it is killed before
      // the home position is written back.
      tween::kill(Finger2);
      Finger2->object().setActive(false);
      Finger2->setAnchoredPosition(fingerHome);
    });
  });
}

void InGameButtonsView::InitPerfectParry() {
  if (!PerfectParry) return;
  engine::Transform& badge = *PerfectParry;
  tween::kill(&badge, true);  // a badge still spinning ends where it rests
  badge.object().setActive(true);
  badge.setLocalEulerAngles({0.f, 0.f, -45.f});
  tween::localRotate(badge, NO_ROTATION, 0.4f);
  tween::delay(badge, 0.75f).onComplete([&badge] { tween::localRotate(badge, engine::Vec3(0.f, 0.f, 45.f), 0.4f); });
  // Read before the scale is zeroed and written back at the end: the shrink leaves 0, which the
  // next call would take as the rest scale.
  const engine::Vec3 rest = badge.localScale();
  badge.setLocalScale(engine::Vec3(0.f));
  tween::localScale(badge, rest, 0.4f);
  tween::delay(badge, 0.75f).onComplete([&badge, rest] {
    tween::localScale(badge, 0.f, 0.4f).onComplete([&badge, rest] {
      badge.setLocalScale(rest);
      badge.setLocalRotation(NO_ROTATION);
      badge.object().setActive(false);
    });
  });
}

// ---- controller ----

InGameButtonsController::InGameButtonsController(std::shared_ptr<di::SignalBus> signalBus,
                                                 std::shared_ptr<entities::World> world)
    : _signalBus(std::move(signalBus)), _world(std::move(world)) {}

// Must run before initialize, which uses _commonPlayerData unchecked. _sceneLoadingManager is also
// used without a test, while _screenVariables may be null.
void InGameButtonsController::injectFields(di::FieldInjector& in) {
  UiController<InGameButtonsView>::injectFields(in);
  in(_commonPlayerData);
  in(_sceneLoadingManager);
  in(_screenVariables);
}

// Without a view nothing is wired, the bus included. Click subscriptions are tied to their button,
// the bus ones to _subscriptions, which dispose() ends.
void InGameButtonsController::initialize() {
  InGameButtonsView* v = GetView();
  if (!v) return;
  if (v->DropProgressButton)
    OnClickAsObservable(*v->DropProgressButton).subscribe([this] { OnDropProggress(); }).addTo(*v->DropProgressButton);
  if (v->InGameMenuButton)
    OnClickAsObservable(*v->InGameMenuButton).subscribe([this] { OnGameMenu(); }).addTo(*v->InGameMenuButton);
  if (v->StartToPlay) OnClickAsObservable(*v->StartToPlay).subscribe([this] { OnStartToPlay(); }).addTo(*v->StartToPlay);
  if (v->UiBox) v->UiBox->object().setActive(false);

  // Looks the view up when a signal comes instead of keeping v, so a signal that finds no view is
  // dropped.
  auto live = [this]() -> InGameButtonsView* { return GetView(); };
  _signalBus->subscribe<sig::SignalJoystickUpdate>([live](const sig::SignalJoystickUpdate& s) {
      if (auto* view = live()) view->UpdateJoystick(s);
    }).addTo(_subscriptions);
  _signalBus->subscribe<sig::SignalHpBarUpdate>([live](const sig::SignalHpBarUpdate& s) {
      if (auto* view = live()) view->UpdateHpBar(s);
    }).addTo(_subscriptions);
  // Decided once, from the level saved at this moment: on other levels the two attack signals
  // aren't subscribed and OnStartToPlay leaves BlockIt alone.
  _tips = _commonPlayerData->GetData().Level == app::EScene::Level_01;
  if (_tips) {
    _signalBus->subscribe<sig::SignalBeforeAttack>([live](const sig::SignalBeforeAttack&) {
        if (auto* view = live()) view->InitTip1();
      }).addTo(_subscriptions);
    _signalBus->subscribe<sig::SignalAfterAttack>([live](const sig::SignalAfterAttack&) {
        if (auto* view = live()) view->InitTip2();
      }).addTo(_subscriptions);
  }
  _signalBus->subscribe<sig::SignalCriticalDmg>([live](const sig::SignalCriticalDmg&) {
      if (auto* view = live()) view->InitPerfectParry();
    }).addTo(_subscriptions);
  _signalBus->subscribe<sig::SignalUpdateCurrency>([live](const sig::SignalUpdateCurrency& s) {
      if (auto* view = live()) view->UpdateCurrency(s.Value);
    }).addTo(_subscriptions);
}

void InGameButtonsController::OnShow() {
  InGameButtonsView* v = GetView();
  if (!v) return;
  v->Show(_commonPlayerData->GetData());
  // One pulse at a time: a re-show after the menu would otherwise stack another endless one.
  if (!v->StartToPlay) return;
  engine::Transform& button = v->StartToPlay->transform();
  // The rest scale is taken before the first pulse; read later, it could be one caught in
  // mid-pulse, and the button would grow over re-shows.
  if (!_startRestKnown) {
    _startRest = button.localScale();
    _startRestKnown = true;
  }
  _startPulse.kill();
  button.setLocalScale(_startRest);
  if (_started) return;
  if (ResumedLevel()) {
    // A level picked up in the middle was started already: the knight goes on (once the level's
    // start, which opened this window, has readied its agent) and the health shows for the fight.
    tween::delay(button, 0.f).onComplete([this] { OnStartToPlay(); });
    return;
  }
  // Grows to 1.1 times the rest scale in 1.5 s and back in another 1.5 s, until killed.
  _startPulse = tween::localScale(button, _startRest * (1.f + START_PULSE), PULSE_TIME).setLoops(-1, tween::LoopType::Yoyo);
}

bool InGameButtonsController::ResumedLevel() const {
  // Only a snapshot's restore places the knight through its position component.
  entities::Entity player = ecs::utils::EcsExtensions::GetEntity<PlayerComponent>(*_world);
  return player.isAlive() && player.has<ecs::game::components::PositionComponent>();
}

// Reached by a tap or by OnShow's zero delay; _started makes later calls do nothing. It is set
// before the finish and the knight are looked up, so if either is missing the error is logged once
// and the HUD still goes into its started state.
void InGameButtonsController::OnStartToPlay() {
  InGameButtonsView* v = GetView();
  if (!v || _started) return;
  _started = true;
  if (v->UiBox) v->UiBox->object().setActive(true);
  _startPulse.kill();
  if (v->StartToPlay) v->StartToPlay->object().setActive(false);
  const engine::Transform* finish = _screenVariables ? _screenVariables->FindTransformPoint(PLAYER_FINISH) : nullptr;
  entities::Entity player = ecs::utils::EcsExtensions::GetEntity<PlayerComponent>(*_world);
  auto* knight = player.isAlive() && player.has<LinkComponent>()
                     ? ::game::combat::util::ViewOf<ecs::views::PlayerView>(player.get<LinkComponent>())
                     : nullptr;
  if (!finish)
    engine::log::error("[InGameButtonsController] The scene has no \"PlayerFinish\" point");
  else if (!knight || !knight->GetAgent())
    engine::log::error("[InGameButtonsController] The level has no knight to send off");
  else
    knight->GetAgent()->setDestination(finish->position());
  // Endless, with no handle kept; the _started test above means it is begun once, so pulses can't
  // stack.
  if (_tips && v->BlockIt) {
    v->BlockIt->object().setActive(true);
    engine::Transform& hint = *v->BlockIt;
    tween::localScale(hint, hint.localScale() * (1.f + BLOCK_IT_PULSE), PULSE_TIME).setLoops(-1, tween::LoopType::Yoyo);
  }
}

void InGameButtonsController::OnDropProggress() {
  // One tap must not wipe a player's progress: ask first.
  UiExtensions::OpenQuestionPopUp(*_signalBus, "Start again from Level 01?", [this](bool yes) {
    if (yes) DropProgress();
  });
}

// Resets the level alone and leaves the other player data as it is. The save comes before the
// load, and a snapshot taken in another level no longer matches, so the splash screen refuses it.
void InGameButtonsController::DropProgress() {
  auto& data = _commonPlayerData->GetData();
  data.Level = app::EScene::Level_01;
  _commonPlayerData->Save(data);
  _sceneLoadingManager->LoadScene(app::EScene::Level_01);
}

// Opens the menu as a side effect and still answers false. The Play test keeps a second back
// request from opening another menu once the stage is Pause.
bool InGameButtonsController::HasBack() {
  if (!IsActive() || _sceneLoadingManager->IsLoading()) return false;
  entities::Entity stage = ecs::utils::EcsExtensions::GetGameStage(*_world);
  if (stage.isAlive() && stage.get<ecs::game::components::GameStageComponent>().Value == EGameStage::Play) OnGameMenu();
  return false;  // the HUD itself never closes
}

void InGameButtonsController::OnGameMenu() {
  simple_ui::signals::SignalExtensions::OpenWindow<InGameMenuWindow>(*_signalBus, simple_ui::EWindowLayer::Local);
  ecs::utils::EcsExtensions::SetStage(*_world, EGameStage::Pause);
}

}  // namespace runtime::game::ui::windows

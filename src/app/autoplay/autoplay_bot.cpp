#include "app/autoplay/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autoplay/level_outcome.hpp"
#include "app/autoplay/level_tally.hpp"
#include "app/autoplay/saved_money.hpp"
#include "app/autoplay/ui_sight.hpp"
#include "di/scene_context.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "game/combat/level/parry_timing.hpp"
#include "simple_ui/ui_mapper.hpp"

namespace app::autoplay {

namespace {
// A finger's pace around a parry: lift in the frame after it, strike a tenth of a second later.
constexpr int64_t COUNTER_AFTER_RELEASE_FRAMES = 6;
constexpr int64_t COUNTER_HOLD_FRAMES = 6;
constexpr double LATE_HOLD = 0.2;       // a late press is a short dab
constexpr double GUARD_AFTER_BLOW = 0.3;  // no parry this long after the blow: it was a hit; lift
constexpr double GUARD_LIMIT = 3.0;     // never hold the shield longer than this
constexpr double TAP_RETRY = 1.0;       // a button still there after a tap is tapped again, ever more slowly
constexpr double TAP_RETRY_LIMIT = 30.0;
constexpr double REWARD_WAIT_LIMIT = 6.0;  // Next is tapped by then even if the purse never showed the sum
constexpr uint64_t NOISE_STREAM = 0x626f74u;  // keeps the bot's draws apart from the game's own seed use
}  // namespace

// A scene the bot looks at and taps in.
struct AutoplayBot::Screen {
  engine::WeakRef<di::SceneContext> context;
  std::unique_ptr<UiSight> sight;
  std::string window;
  double windowSince = 0.0;
  double lastTap = -std::numeric_limits<double>::infinity();
  double tapRetry = TAP_RETRY;
  std::string tapped;  // window and element of the last tap
};

struct AutoplayBot::Level : Screen {
  std::string scene;
  std::unique_ptr<LevelTally> tally;
  std::unique_ptr<LevelOutcome> outcome;
  std::shared_ptr<::game::combat::IParryAssist> assist;
  bool assistOn = false;
  bool resultTaken = false;
  int64_t savedMoney = 0;
};

AutoplayBot::AutoplayBot(AutoplaySettings settings)
    : _settings(settings), _random(settings.seed ^ NOISE_STREAM) {
  _loopId = engine::Engine::current().loop().add(engine::Phase::Input, INPUT_ORDER, [this] { Step(); }, "autoplay bot");
}

AutoplayBot::~AutoplayBot() {
  _level.reset();
  _splash.reset();
  if (engine::Engine::exists()) engine::Engine::current().loop().remove(_loopId);
}

AutoplayReport AutoplayBot::Report() const {
  AutoplayReport r = _report;
  r.frames = _frame;
  return r;
}

std::string AutoplayBot::Whereabouts() const {
  const engine::Scene* active = engine::Engine::exists() ? engine::scenes().activeScene() : nullptr;
  std::string window = _level && _level->sight ? _level->sight->ActiveWindow() : std::string();
  return "scene '" + (active ? active->name() : std::string()) + "', window '" + window + "'";
}

void AutoplayBot::Step() {
  ++_frame;
  ++_framesSinceResult;
  _swings.SetFrame(_frame);
  if (_tapDown) {  // a tap is a press and, the next frame, a lift
    _tapDown = false;
    _finger.Release();
  }
  if (Done()) {
    _finger.Release();
    return;
  }
  Attach();
  if (!_level) {
    AnswerSplash();
    return;
  }
  TakeResult(*_level);
  if (Done()) return;
  TapButtons(*_level);
  if (!_level->resultTaken) Fight(*_level);
}

void AutoplayBot::Attach() {
  if (_level && _level->context && _level->context->running()) return;
  if (_level) {  // the level's scene went: drop what watched it
    _level.reset();
    _exchange = Exchange::Waiting;
    _finger.Release();
    _swings.Forget();
  }
  di::SceneContext* context = di::SceneContext::find(GAME_CONTEXT);
  if (!context || !context->running()) return;
  auto level = std::make_unique<Level>();
  level->context = context;
  const engine::Scene* scene = context->object().scene();
  level->scene = scene ? scene->name() : std::string();
  di::Container& c = context->container();
  auto bus = c.resolve<di::SignalBus>();
  level->sight = std::make_unique<UiSight>(bus);
  level->tally = std::make_unique<LevelTally>(bus, [this] { OnParry(); });
  level->outcome = std::make_unique<LevelOutcome>(c);
  // The player's stored choice as the level starts (the bot attaches in the context's first frame).
  level->assist = c.tryResolve<::game::combat::IParryAssist>();
  level->assistOn = level->assist && level->assist->AssistOn();
  _level = std::move(level);
}

// A level left in the middle is offered over the splash; the bot picks it up where it was left, as
// a player coming back would.
void AutoplayBot::AnswerSplash() {
  if (!_splash || !_splash->context || !_splash->context->running()) {
    _splash.reset();
    di::SceneContext* context = di::SceneContext::find(SPLASH_CONTEXT);
    if (!context || !context->running()) return;
    // The question opens as the splash starts, before the bot's first look: the scene's own mapper saw it.
    auto mapper = context->container().tryResolve<simple_ui::UiMapperManager>();
    if (!mapper) return;
    _splash = std::make_unique<Screen>();
    _splash->context = context;
    _splash->sight = std::make_unique<UiSight>(std::move(mapper));
  }
  if (_splash->sight->ActiveWindow() == BotButtons::QUESTION)
    Tap(*_splash, BotButtons::QUESTION, BotButtons::RESUME);
}

void AutoplayBot::TakeResult(Level& level) {
  if (level.resultTaken) return;
  const auto result = level.outcome->Result(*level.sight);
  if (!result) return;
  level.resultTaken = true;
  _finger.Release();
  _exchange = Exchange::Waiting;
  // The end screen saved the record as it opened.
  level.savedMoney = ReadSavedMoney();
  const LevelCounts& counts = level.tally->Counts();
  // Switched on midway, the level was still played with it.
  const bool assist = level.assistOn || (level.assist && level.assist->AssistOn());
  _report.levels.push_back(LevelResult{level.scene, *result == LevelResultKind::Won, counts.parries,
                                       counts.perfectParries, counts.hitsTaken, level.savedMoney, assist});
  _framesSinceResult = 0;
}

bool AutoplayBot::Tap(Screen& level, const char* window, const char* element) {
  const double now = engine::Time::unscaledTime();
  const std::string target = std::string(window) + "." + element;
  if (_finger.Held() || (target == level.tapped && now - level.lastTap < level.tapRetry)) return false;
  const auto centre = level.sight->ButtonCentre(window, element);
  if (!centre) return false;
  // The same button still there after a tap: the screen refused it; ask again, less and less often.
  level.tapRetry = target == level.tapped ? std::min(level.tapRetry * 2.0, TAP_RETRY_LIMIT) : TAP_RETRY;
  level.tapped = target;
  _finger.Press(*centre);
  _tapDown = true;
  level.lastTap = now;
  return true;
}

void AutoplayBot::TapButtons(Level& level) {
  const std::string window = level.sight->ActiveWindow();
  const double now = engine::Time::unscaledTime();
  if (window != level.window) {
    level.window = window;
    level.windowSince = now;
  }
  if (window == BotButtons::HUD) {
    Tap(level, BotButtons::HUD, BotButtons::START);
  } else if (window == BotButtons::LEVEL_COMPLETE && level.resultTaken) {
    // The reward has landed once the purse shows the saved sum.
    const auto purse = level.sight->LabelBeside(window, BotButtons::NEXT, BotButtons::CURRENCY);
    const bool landed = purse && *purse == std::to_string(level.savedMoney);
    if (landed || now - level.windowSince >= REWARD_WAIT_LIMIT) Tap(level, window.c_str(), BotButtons::NEXT);
  } else if (window == BotButtons::GAME_OVER && level.resultTaken) {
    Tap(level, window.c_str(), BotButtons::RESTART);
  }
}

double AutoplayBot::NoiseDelay() {
  if (_noiseSwing != _swings.Serial()) {
    _noiseSwing = _swings.Serial();
    _noiseDelay = 0.0;
    if (_settings.noise > 0.0) _noiseDelay = std::normal_distribution<double>(0.0, _settings.noise)(_random);
  }
  return _noiseDelay;
}

void AutoplayBot::OnParry() {
  if (_exchange != Exchange::Guarding) return;
  _exchange = Exchange::Countering;
  _parryFrame = _frame;  // the signal comes in this frame's tick; the lift waits for the next frame
  _swings.Forget();
}

void AutoplayBot::Fight(Level& level) {
  const std::optional<double> lead = PressLead(_settings.skill);
  if (!lead || _tapDown) return;
  const double now = engine::Time::time();
  switch (_exchange) {
    case Exchange::Waiting: {
      if (!_swings.Watching() || _swings.Serial() == _guardedSwing) return;
      const double delay = NoiseDelay();
      const auto toBlow = _swings.SecondsToBlow(now);
      if (!toBlow || *toBlow > *lead - delay) return;
      const auto spot = level.sight->FreeSpot();
      if (!spot) return;
      _finger.Press(*spot);
      _guardedSwing = _swings.Serial();
      _pressedAt = now;
      _exchange = Exchange::Guarding;
      return;
    }
    case Exchange::Guarding: {
      const auto toBlow = _swings.SecondsToBlow(now);
      const bool dab = _settings.skill == BotSkill::Late && now - _pressedAt >= LATE_HOLD;
      const bool hit = toBlow && *toBlow <= -GUARD_AFTER_BLOW;
      if (dab || hit || now - _pressedAt >= GUARD_LIMIT) {
        _finger.Release();
        _exchange = Exchange::Waiting;
      }
      return;
    }
    case Exchange::Countering: {
      const int64_t since = _frame - _parryFrame;
      if (since >= 1 && since < 1 + COUNTER_AFTER_RELEASE_FRAMES) {
        _finger.Release();
      } else if (since == 1 + COUNTER_AFTER_RELEASE_FRAMES) {
        if (const auto spot = level.sight->FreeSpot()) _finger.Press(*spot);
      } else if (since >= 1 + COUNTER_AFTER_RELEASE_FRAMES + COUNTER_HOLD_FRAMES) {
        _finger.Release();
        _exchange = Exchange::Waiting;
      }
      return;
    }
  }
}

}  // namespace app::autoplay

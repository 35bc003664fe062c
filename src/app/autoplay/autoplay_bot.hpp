#pragma once
// A bot that plays the game like a finger on the screen. Each frame, before the frame applies its
// input, it looks at what a player sees (the open window, an enemy winding up, the blow landing) and
// feeds the engine's input: a press on the touchpad where no control lies to raise the shield, a
// release and a second press to counter, and taps at the centre of the buttons it needs (Start,
// Next once the reward has landed, Restart, Yes to resume a level left in the middle). It never
// calls a controller nor touches the entity world; the one look behind the screen is the interim
// result check (see LevelOutcome).
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/autoplay/autoplay_report.hpp"
#include "app/autoplay/bot_skill.hpp"
#include "app/autoplay/finger.hpp"
#include "app/autoplay/swing_watch.hpp"

namespace app::autoplay {

struct AutoplaySettings {
  BotSkill skill = BotSkill::Perfect;
  int levels = 7;
  double noise = 0.0;  // spread (seconds) of a normal delay added to each press after a wind-up
  uint64_t seed = 0;
  int64_t stallFrames = 36000;  // no result within this many frames of the last ends the run
};

// The window and element names the bot looks for.
struct BotButtons {
  static constexpr const char* HUD = "GetType";
  static constexpr const char* START = "StartToPlay";
  static constexpr const char* LEVEL_COMPLETE = "LevelComplete";
  static constexpr const char* NEXT = "NextLevel";
  static constexpr const char* CURRENCY = "Currency";
  static constexpr const char* GAME_OVER = "GameOver";
  static constexpr const char* RESTART = "Restart";
  static constexpr const char* QUESTION = "ConsentPopUp";  // "Resume Level 02 where you left it?"
  static constexpr const char* RESUME = "Yes";
};

class AutoplayBot {
 public:
  static constexpr const char* GAME_CONTEXT = "[GAME CONTEXT]";
  static constexpr const char* SPLASH_CONTEXT = "[SPLASH CONTEXT]";
  static constexpr int INPUT_ORDER = -50;  // before the queued input is applied (order 0)

  explicit AutoplayBot(AutoplaySettings settings);
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  const AutoplaySettings& Settings() const { return _settings; }
  bool Done() const { return static_cast<int>(_report.levels.size()) >= _settings.levels; }
  bool Stalled() const { return _framesSinceResult > _settings.stallFrames; }
  AutoplayReport Report() const;
  // The scene and the open window, for a run that went nowhere.
  std::string Whereabouts() const;

 private:
  struct Screen;
  struct Level;
  enum class Exchange { Waiting, Guarding, Countering };

  void Step();
  void Attach();
  void TakeResult(Level& level);
  void TapButtons(Level& level);
  bool Tap(Screen& screen, const char* window, const char* element);
  void AnswerSplash();
  void Fight(Level& level);
  void OnParry();
  double NoiseDelay();

  AutoplaySettings _settings;
  AutoplayReport _report;
  Finger _finger;
  SwingWatch _swings;
  std::mt19937_64 _random;
  std::unique_ptr<Level> _level;
  std::unique_ptr<Screen> _splash;
  int64_t _frame = 0;
  int64_t _framesSinceResult = 0;
  int _loopId = 0;

  Exchange _exchange = Exchange::Waiting;
  uint64_t _guardedSwing = 0;   // serial of the last swing the bot acted on
  uint64_t _noiseSwing = 0;     // serial the current noise delay was drawn for
  double _noiseDelay = 0.0;
  double _pressedAt = 0.0;
  int64_t _parryFrame = 0;
  bool _tapDown = false;         // a tap's press is down; lifted next frame
};

}  // namespace app::autoplay

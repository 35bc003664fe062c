/*
 * Turns three signals of the scene bus into running counts. The handlers capture this, so the
 * subscriptions must end with the object, which the destructor sees to.
 */
#include "app/autoplay/level_tally.hpp"

#include "di/signal_bus.hpp"
#include "game/combat/signals/game_signals.hpp"

namespace app::autoplay {

using namespace runtime::signals;

LevelTally::LevelTally(const std::shared_ptr<di::SignalBus>& sceneBus, std::function<void()> onParry)
    : _onParry(std::move(onParry)) {
  sceneBus
      ->subscribe<SignalAfterAttack>([this](const SignalAfterAttack&) {
        // Counted before the callback, so a listener that reads Counts() finds this parry
        // included.
        ++_counts.parries;
        if (_onParry) _onParry();
      })
      .addTo(_subscriptions);
  sceneBus->subscribe<SignalCriticalDmg>([this](const SignalCriticalDmg&) { ++_counts.perfectParries; })
      .addTo(_subscriptions);
  sceneBus
      ->subscribe<SignalHpBarUpdate>([this](const SignalHpBarUpdate& s) {
        // The level's first update is the knight's start health, not a hit.
        if (_lastHp && s.Hp < *_lastHp) ++_counts.hitsTaken;
        // Kept after a rise too: 5, 3, 4, 2 counts two hits.
        _lastHp = s.Hp;
      })
      .addTo(_subscriptions);
}

}  // namespace app::autoplay

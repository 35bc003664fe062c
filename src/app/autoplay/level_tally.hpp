#pragma once
// Counts one level's exchanges from the game's signals, as the HUD shows them: each parry
// (SignalAfterAttack), each perfect counter (SignalCriticalDmg) and each drop of the knight's health
// (SignalHpBarUpdate).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "reactive/disposable.hpp"

namespace di {
class SignalBus;
}

namespace app::autoplay {

struct LevelCounts {
  int parries = 0;
  int perfectParries = 0;
  int hitsTaken = 0;
};

class LevelTally {
 public:
  // `onParry` hears each parry as it is counted.
  LevelTally(const std::shared_ptr<di::SignalBus>& sceneBus, std::function<void()> onParry);
  ~LevelTally() { _subscriptions.dispose(); }
  LevelTally(const LevelTally&) = delete;
  LevelTally& operator=(const LevelTally&) = delete;

  const LevelCounts& Counts() const { return _counts; }

 private:
  LevelCounts _counts;
  std::optional<int32_t> _lastHp;
  std::function<void()> _onParry;
  rx::CompositeDisposable _subscriptions;
};

}  // namespace app::autoplay

#pragma once
// How the bot learns that a level was won or lost: from the end screen that opened, as a player
// does. A level scene that has no end screens yet (the interim level start) is judged by its game
// stage reaching Complete or Lose instead; that is the only look into the entity world.
#include <memory>
#include <optional>

namespace di {
class Container;
}
namespace entities {
class World;
}

namespace app::autoplay {

class UiSight;

enum class LevelResultKind { Won, Lost };

class LevelOutcome {
 public:
  explicit LevelOutcome(di::Container& gameContainer);
  ~LevelOutcome();
  LevelOutcome(const LevelOutcome&) = delete;
  LevelOutcome& operator=(const LevelOutcome&) = delete;

  bool FromEndScreens() const { return _endScreens; }
  // The result once it shows; none while the level is on.
  std::optional<LevelResultKind> Result(const UiSight& sight) const;

 private:
  struct Stage;
  bool _endScreens = false;
  std::unique_ptr<Stage> _stage;
};

}  // namespace app::autoplay

#pragma once
// The moments of an exchange a player hears: a parry, a perfect parry, a blow taken and a counter
// that landed. The referee reports each where it vibrates; a listener decides how it is told.
namespace engine {
class Transform;
}

namespace game::combat::cues {

enum class EFightCue { Parry, PerfectParry, HitTaken, CounterLanded };

class IFightCues {
 public:
  virtual ~IFightCues() = default;
  // `fighter`: whom the moment belongs to (the knight, or the enemy a counter struck); may be null.
  virtual void OnFightCue(EFightCue cue, engine::Transform* fighter) = 0;
};

}  // namespace game::combat::cues

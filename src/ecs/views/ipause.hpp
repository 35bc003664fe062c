#pragma once
// Views that stop their own engine-side activity while the game is paused.

namespace ecs::views {

class IPause {
 public:
  virtual ~IPause() = default;
  virtual void Pause() = 0;
  virtual void UnPause() = 0;
};

}  // namespace ecs::views

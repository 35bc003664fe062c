#pragma once
// The timeline behind Sequence: items placed at times, driven by the sequence's position.
#include <functional>
#include <vector>

#include "tween/core.hpp"

namespace tween::detail {

class SequenceCore final : public Core {
 public:
  SequenceCore();

  struct Item {
    float at = 0.f;
    float span = 0.f;
    Core* tween = nullptr;  // or a callback
    std::function<void()> callback;
    float last = -1.f;  // local time last given to the tween; -1: never reached
  };

  void place(float at, Core* tween, float span);
  void placeCallback(float at, std::function<void()> f);
  void shift(float by);

  std::vector<Item> items;
  float lastStart = 0.f;

  void applyAt(int loop, float pos) override;
  void resetToStart() override;
  void killChildren() override;

 private:
  void render(float p);
  void rewindChildren();
  float prevPos_ = -1.f;
  int renderedLoop_ = -1;
};

}  // namespace tween::detail

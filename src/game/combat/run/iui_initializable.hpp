#pragma once
// UI controllers that set themselves up once, when the game context's initializer runs, after every
// view has been made.

namespace game::combat {

class IUiInitializable {
 public:
  virtual ~IUiInitializable() = default;
  virtual void Initialize() = 0;
};

}  // namespace game::combat

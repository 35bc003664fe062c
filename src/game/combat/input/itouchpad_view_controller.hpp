/*
 * Lets callers switch touch input without knowing the view behind it.
 */
#pragma once

namespace game::combat {

class ITouchpadViewController {
 public:
  virtual ~ITouchpadViewController() = default;
  virtual void SetActive(bool value) = 0;
};

}  // namespace game::combat

#pragma once
// An option-cycling control: left and right (moves or its two buttons) step through the options,
// wrapping at both ends. Its selectable navigates vertically, so up and down stay with the menu.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/event_data.hpp"

namespace engine::ui {
class Text;
class Button;
}  // namespace engine::ui
namespace simple_ui::selectables {
class CustomSelectable;
}

namespace runtime::game::ui {

class Switcher : public engine::Component, public engine::ui::IMoveHandler {
 public:
  engine::ui::Text* textState = nullptr;
  engine::ui::Button* prevBtn = nullptr;
  engine::ui::Button* nextBtn = nullptr;

  simple_ui::selectables::CustomSelectable* MainSelectable() const { return _selectable; }
  int CurrentIndex() const { return _curIndex; }
  // Shows options[defValue]; an index outside the list raises std::out_of_range. Does not call onChange.
  void Setup(std::vector<std::string> options, int defValue, std::function<void(int)> onChange);

  void awake() override;
  void onDestroy() override;
  void onMove(engine::ui::AxisEventData& e) override;
  void Next() { Step(+1); }
  void Previous() { Step(-1); }

 private:
  void Step(int delta);
  simple_ui::selectables::CustomSelectable* _selectable = nullptr;
  int _curIndex = 0;
  std::vector<std::string> _options;
  std::function<void(int)> _onChange;
  int _prevListener = 0, _nextListener = 0;
};

}  // namespace runtime::game::ui

/*
 * Steps an index through a list of text options and tells a callback of each step. Setup replaces
 * the options, callback and index together; awake ties whichever buttons are set to Previous and
 * Next, and onMove leads to the same two. Both end in Step, which wraps the index, shows the text,
 * then calls back.
 */
#include "game/screens/menus/switcher.hpp"

#include <stdexcept>

#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "simple_ui/selectables/custom_selectable.hpp"

namespace runtime::game::ui {

void Switcher::Setup(std::vector<std::string> options, int defValue, std::function<void(int)> onChange) {
  // Checked before anything is assigned, so a throw leaves the earlier options in place; an empty
  // list always throws.
  if (defValue < 0 || static_cast<size_t>(defValue) >= options.size())
    throw std::out_of_range("[Switcher] Option " + std::to_string(defValue) + " is outside the " +
                            std::to_string(options.size()) + " options");
  _options = std::move(options);
  _onChange = std::move(onChange);
  _curIndex = defValue;
  if (textState) textState->setText(_options[static_cast<size_t>(_curIndex)]);
}

void Switcher::awake() {
  _selectable = getComponent<simple_ui::selectables::CustomSelectable>();
  if (prevBtn) _prevListener = prevBtn->onClick.addListener([this] { Previous(); });
  if (nextBtn) _nextListener = nextBtn->onClick.addListener([this] { Next(); });
}

void Switcher::onDestroy() {
  // The buttons may outlive this control (they need not be its children).
  engine::WeakRef<engine::ui::Button> prev = prevBtn, next = nextBtn;
  if (auto* b = prev.get(); b && _prevListener) b->onClick.removeListener(_prevListener);
  if (auto* b = next.get(); b && _nextListener) b->onClick.removeListener(_nextListener);
}

void Switcher::onMove(engine::ui::AxisEventData& e) {
  if (e.moveDir == engine::ui::MoveDirection::Right)
    Next();
  else if (e.moveDir == engine::ui::MoveDirection::Left)
    Previous();
}

void Switcher::Step(int delta) {
  if (_options.empty()) return;  // nothing to show: moves are ignored
  const int n = static_cast<int>(_options.size());
  // A C++ remainder keeps its sign, hence the added n: with 3 options, back from 0 gives -1, then
  // 2; on from 2 gives 3, then 0.
  _curIndex = ((_curIndex + delta) % n + n) % n;
  if (textState) textState->setText(_options[static_cast<size_t>(_curIndex)]);
  if (_onChange) _onChange(_curIndex);
}

}  // namespace runtime::game::ui

#pragma once
// Turns the touchpad's pointer callbacks into pointer components on the input entity: only the
// first finger down and the last finger up reach the entity world.
#include <memory>

#include "di/inject.hpp"
#include "engine/core/math.hpp"
#include "entities/world.hpp"
#include "game/combat/input/itouchpad_view_controller.hpp"
#include "game/combat/input/touchpad_view.hpp"
#include "game/combat/run/iui_initializable.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"

namespace game::combat {

class TouchpadViewController : public simple_ui::abstracts::UiController<TouchpadView>,
                               public IUiInitializable,
                               public ITouchpadViewController {
 public:
  using Inject = di::Inject<entities::World>;
  using Interfaces = di::Interfaces<simple_ui::abstracts::IUiController, IUiInitializable, ITouchpadViewController>;

  explicit TouchpadViewController(std::shared_ptr<entities::World> world) : _world(std::move(world)) {}

  void Initialize() override;
  void SetActive(bool value) override { _active = value; }

  void OnPointerDownAction(const engine::ui::PointerEventData& e);
  void OnDragAction(const engine::ui::PointerEventData& e);
  void OnPointerUpAction(const engine::ui::PointerEventData& e);
  // The touchpad went away under a finger: the press ends here, or it would never end.
  void OnHidden();

  int TapCount() const { return _tapCount; }
  bool Active() const { return _active; }

 private:
  entities::Entity LookUpInput();
  void WriteUp(const engine::Vec2& position);

  std::shared_ptr<entities::World> _world;
  entities::Entity _inputEntity;
  bool _active = false;
  int32_t _tapCount = 0;
  engine::Vec2 _lastPosition{0.f};
  // The view may outlive this controller (scene objects go after the container): its actions
  // check this token first.
  std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace game::combat

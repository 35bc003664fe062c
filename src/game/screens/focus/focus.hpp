#pragma once
// The focus space: a backdrop that darkens the game screen and lifts chosen UI objects above it,
// each on a canvas of its own with a ray caster, so it takes the presses the backdrop would.
#include <functional>
#include <memory>
#include <vector>

#include "di/container.hpp"
#include "di/lifecycle.hpp"
#include "engine/core/object.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_view.hpp"

namespace engine {
class Camera;
}
namespace engine::ui {
class Canvas;
class Image;
class GraphicRaycaster;
}  // namespace engine::ui

namespace runtime::game::ui::windows {

class FocusView : public simple_ui::abstracts::UiView {
 public:
  static constexpr float BACK_ALPHA = 0.75f;
  static constexpr float FADE = 0.2f;
  engine::ui::Canvas* canvas = nullptr;
  engine::ui::Image* image = nullptr;

  void SetActiveBack(bool value, std::function<void()> onComplete);
};

class IFocusViewController {
 public:
  virtual ~IFocusViewController() = default;
  virtual void Focus(engine::Object& obj, std::function<void()> onComplete) = 0;
  virtual void Unfocus(engine::Object& obj) = 0;
  virtual void UnfocusAll() = 0;
};

class FocusViewController : public simple_ui::abstracts::UiController<FocusView>,
                            public di::IInitializable,
                            public IFocusViewController {
 public:
  using Interfaces = di::Interfaces<simple_ui::abstracts::IUiController, IFocusViewController>;

  void injectFields(di::FieldInjector& in);
  void initialize() override;
  void Focus(engine::Object& obj, std::function<void()> onComplete) override;
  void Unfocus(engine::Object& obj) override;
  void UnfocusAll() override;

  size_t InFocusCount() const { return _inFocusObjects.size(); }
  int IndexOrder() const { return _indexOrder; }

 private:
  struct Lifted {
    engine::WeakRef<engine::Object> object;
    engine::WeakRef<engine::ui::Canvas> canvas;
    engine::WeakRef<engine::ui::GraphicRaycaster> raycaster;
  };
  void Release(size_t index);
  void DropDead();

  std::shared_ptr<engine::Camera> _gameCamera;
  std::vector<Lifted> _inFocusObjects;
  int _indexOrder = 1;
};

}  // namespace runtime::game::ui::windows

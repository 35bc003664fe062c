#pragma once
// Views: engine UI objects made from templates, shown and hidden by their controllers.
#include <vector>

#include "engine/core/object.hpp"
#include "simple_ui/abstracts/ui_element.hpp"

namespace simple_ui::abstracts {

class IUiView {
 public:
  virtual ~IUiView() = default;
  virtual bool IsShow() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual std::vector<IUiElement*> GetUiElements() = 0;
  virtual void SetOrder(int index) = 0;
  virtual void SetParent(engine::Transform* parent) = 0;
  virtual void Destroy() = 0;
};

class UiView : public engine::Component, public IUiView {
 public:
  bool IsShow() const override { return _isShow; }
  void Show() override;
  void Hide() override;
  // Elements on this object and its active descendants.
  std::vector<IUiElement*> GetUiElements() override;
  // Index 0 is the last sibling, drawn over the others.
  void SetOrder(int index) override;
  // Keeps the local placement.
  void SetParent(engine::Transform* parent) override;
  void Destroy() override;

 protected:
  virtual void OnShow() {}
  virtual void OnHide() {}

 private:
  bool _isShow = false;
};

}  // namespace simple_ui::abstracts

#pragma once
// Pointer-input filter for a UI canvas: block everything, or let only some objects receive the pointer.
#include <memory>
#include <vector>

#include "engine/ui/raycaster.hpp"

namespace simple_ui {

class IUiFilter {
 public:
  virtual ~IUiFilter() = default;
  virtual bool BlockAll() const = 0;
  virtual void SetBlockAll(bool block) = 0;
  // Adds ids to the filter; earlier ids stay until DropFilter.
  virtual void SetFilter(const std::vector<int>& ids) = 0;
  virtual void DropFilter() = 0;
};

// The canvas's ray caster with the filter applied to its own hits.
class CustomGraphicRaycaster : public engine::ui::GraphicRaycaster, public IUiFilter {
 public:
  bool BlockAll() const override { return _blockAll; }
  void SetBlockAll(bool block) override { _blockAll = block; }
  void SetFilter(const std::vector<int>& ids) override;
  void DropFilter() override { _filter.clear(); }
  const std::vector<int>& Filter() const { return _filter; }

  void raycast(const engine::ui::PointerEventData& data, std::vector<engine::ui::RaycastResult>& results) override;

 private:
  std::vector<int> _filter;
  bool _blockAll = false;
};

class UiFilterManager {
 public:
  explicit UiFilterManager(std::shared_ptr<IUiFilter> filter) : _filter(std::move(filter)) {}
  void SetFilter(const std::vector<int>& ids) { _filter->SetFilter(ids); }
  void DropFilter() { _filter->DropFilter(); }

 private:
  std::shared_ptr<IUiFilter> _filter;
};

}  // namespace simple_ui

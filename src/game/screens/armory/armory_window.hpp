#pragma once
// The armory window (main menu): the looks of each part with their price, "OWNED" or "WORN", the
// money and a preview of the worn shield and sword. A look not owned is bought when the money
// suffices; an owned one is worn.
#include <array>
#include <memory>
#include <string>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "di/signal_bus.hpp"
#include "game/screens/armory/armory.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/ui_element.hpp"
#include "simple_ui/abstracts/ui_view.hpp"
#include "simple_ui/abstracts/window.hpp"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui
namespace simple_ui::selectables {
class CustomButton;
}

namespace runtime::game::ui::windows {

class ArmoryView : public simple_ui::abstracts::UiView {
 public:
  // One button per look, in the catalogue's order, each with its state label.
  std::array<simple_ui::selectables::CustomButton*, armory::ARMORY_LOOKS.size()> Items{};
  std::array<engine::ui::Text*, armory::ARMORY_LOOKS.size()> ItemStates{};
  engine::ui::Text* Money = nullptr;
  engine::ui::Image* ShieldPreview = nullptr;
  engine::ui::Image* SwordPreview = nullptr;
  simple_ui::selectables::CustomButton* Close = nullptr;
};

class ArmoryController : public simple_ui::abstracts::UiController<ArmoryView>,
                         public di::IInitializable,
                         public simple_ui::abstracts::IDefaultSelectable {
 public:
  using Inject = di::Inject<armory::IArmoryService, di::SignalBus>;
  ArmoryController(std::shared_ptr<armory::IArmoryService> armory, std::shared_ptr<di::SignalBus> signalBus);
  void initialize() override;
  engine::ui::Selectable* DefaultSelectable() override;
  // Buys or wears the look at `index` of the catalogue.
  void OnItem(size_t index);
  void OnClose();

 protected:
  void OnShow() override { Refresh(); }

 private:
  void Refresh();
  std::shared_ptr<armory::IArmoryService> _armory;
  std::shared_ptr<di::SignalBus> _signalBus;
};

class ArmoryWindow : public simple_ui::abstracts::WindowBase {
 public:
  const std::string& Name() const override {
    static const std::string name = "Armory";
    return name;
  }

 protected:
  void AddControllers() override;
};

}  // namespace runtime::game::ui::windows

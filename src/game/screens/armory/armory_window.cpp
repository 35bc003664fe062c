/*
 * Connects the armory's buttons to the armory service and shows the result. A click on a look goes
 * through OnItem, which changes the stored state through the service, and Refresh then redraws
 * labels, money and previews from what the service reports. The controller keeps no copy of
 * ownership or money, so the display follows the service.
 */
#include "game/screens/armory/armory_window.hpp"

#include "engine/ui/graphic.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/selectable_mapper.hpp"
#include "simple_ui/signals/signal_extensions.hpp"

namespace runtime::game::ui::windows {

using armory::ARMORY_LOOKS;
using armory::EArmoryPart;
using simple_ui::extensions::CustomUIComponentExtensions::OnClickAsObservable;

ArmoryController::ArmoryController(std::shared_ptr<armory::IArmoryService> armory,
                                   std::shared_ptr<di::SignalBus> signalBus)
    : _armory(std::move(armory)), _signalBus(std::move(signalBus)) {}

void ArmoryController::initialize() {
  ArmoryView* v = GetView();
  if (!v) return;
  // The index is captured by value and doubles as the place in ARMORY_LOOKS, so the buttons must
  // keep the catalogue's order. Each subscription is tied to its own button.
  for (size_t i = 0; i < v->Items.size(); ++i)
    if (auto* b = v->Items[i]) OnClickAsObservable(*b).subscribe([this, i] { OnItem(i); }).addTo(*b);
  if (v->Close) OnClickAsObservable(*v->Close).subscribe([this] { OnClose(); }).addTo(*v->Close);
}

engine::ui::Selectable* ArmoryController::DefaultSelectable() {
  ArmoryView* v = GetView();
  return v ? v->Items[0] : nullptr;
}

void ArmoryController::OnItem(size_t index) {
  if (!IsActive() || index >= ARMORY_LOOKS.size()) return;
  const char* id = ARMORY_LOOKS[index].Id;
  // Owns is asked first, so an owned look is never paid for again. A successful purchase is worn
  // at once; a refused one changes nothing.
  if (_armory->Owns(id) || _armory->Buy(id) == armory::EPurchase::Bought) _armory->Wear(id);
  Refresh();
}

void ArmoryController::OnClose() {
  if (!IsActive()) return;
  simple_ui::signals::SignalExtensions::BackWindow(*_signalBus, simple_ui::EWindowLayer::Local);
}

void ArmoryController::Refresh() {
  ArmoryView* v = GetView();
  if (!v) return;
  const armory::ArmoryLook& shield = _armory->Worn(EArmoryPart::Shield);
  const armory::ArmoryLook& sword = _armory->Worn(EArmoryPart::Sword);
  for (size_t i = 0; i < ARMORY_LOOKS.size(); ++i) {
    engine::ui::Text* label = v->ItemStates[i];
    if (!label) continue;
    const armory::ArmoryLook& look = ARMORY_LOOKS[i];
    std::string state;
    // Worn returns references into the catalogue, so addresses identify the look. This test comes
    // before Owns because a worn look is owned too and would otherwise read "OWNED".
    if (&look == &shield || &look == &sword) state = "WORN";
    else if (_armory->Owns(look.Id)) state = "OWNED";
    else state = std::to_string(look.Price);
    label->setText(std::string("<b>") + look.Title + "  " + state + "</b>");
  }
  if (v->Money) v->Money->setText("<b>MONEY " + std::to_string(_armory->Money()) + "</b>");
  if (v->ShieldPreview) v->ShieldPreview->setColor(shield.Tint);
  if (v->SwordPreview) v->SwordPreview->setColor(sword.Tint);
}

void ArmoryWindow::AddControllers() {
  std::shared_ptr<simple_ui::abstracts::IUiController> controller;
  AddController<ArmoryController>(controller);
  auto armory = std::dynamic_pointer_cast<ArmoryController>(controller);
  // The mapper is optional, and DefaultSelectable is null without a view or a first button;
  // registration happens only when everything is there.
  if (auto mapper = _container->tryResolve<simple_ui::selectables::ISelectableMapper>();
      mapper && armory && armory->DefaultSelectable())
    mapper->Register(Name(), armory->DefaultSelectable());
}

}  // namespace runtime::game::ui::windows

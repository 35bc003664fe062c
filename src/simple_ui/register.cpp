/*
 * Fills the component registry with the framework's types, pairing them with readers that copy
 * serialized fields into a component and with named operations. Engine UI types go first because
 * entries here name GraphicRaycaster and Selectable as bases, and CustomSelectable precedes the
 * controls built on it for the same reason. The toggle and slider readers write the state members
 * directly, bypassing setIsOn and setValue, so reading a value notifies no listener.
 */
#include "simple_ui/register.hpp"

#include "di/installer.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/register.hpp"
#include "simple_ui/abstracts/named_ui_element.hpp"
#include "simple_ui/animations/zarn_anim.hpp"
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/selectables/custom_slider.hpp"
#include "simple_ui/selectables/custom_toggle.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_filter.hpp"

namespace simple_ui {

using namespace selectables;
using namespace animations;
using engine::FieldReader;

void registerSimpleUiTypes() {
  engine::ui::registerUiTypes();
  auto& installers = di::InstallerRegistry::instance();
  // Checked separately because installers live in a different registry from the component that
  // guards the rest.
  if (!installers.has("SimpleUiInstaller")) installers.add<SimpleUiInstaller>("SimpleUiInstaller");

  auto& reg = engine::ComponentRegistry::instance();
  // CustomSelectable stands for the whole set: once it is present, no component or operation below
  // is added again.
  if (reg.find("CustomSelectable")) return;

  reg.add<abstracts::NamedUiElement>("NamedUiElement", [](abstracts::NamedUiElement& e, const FieldReader& r) {
    r("elementName", e.elementName);
  });

  reg.add<CustomGraphicRaycaster, engine::ui::GraphicRaycaster>(
      "CustomGraphicRaycaster", [](CustomGraphicRaycaster& g, const FieldReader& r) {
        // Seeded from the component, so SetBlockAll receives the current value unless the reader
        // overwrites it.
        bool block = g.BlockAll();
        r("blockAll", block);
        g.SetBlockAll(block);
        // Starts empty, so SetFilter gets an empty list when the reader supplies no ids.
        std::vector<int> ids;
        r("filter", ids);
        g.SetFilter(ids);
      });
  reg.op<CustomGraphicRaycaster>("DropFilter", &CustomGraphicRaycaster::DropFilter);
  reg.op<CustomGraphicRaycaster>("SetBlockAll", &CustomGraphicRaycaster::SetBlockAll);

  reg.add<CustomSelectable, engine::ui::Selectable>("CustomSelectable", [](CustomSelectable& s, const FieldReader& r) {
    r("pointerEnterSelecting", s.pointerEnterSelecting);
    r("automaticNavigationDirection", s.automaticNavigationDirection);
    engine::ui::readUiEvent(r, "onEnable", s.m_OnEnable);
    engine::ui::readUiEvent(r, "onDisable", s.m_OnDisable);
    engine::ui::readUiEvent(r, "onSelect", s.m_OnSelect);
    engine::ui::readUiEvent(r, "onDeselect", s.m_OnDeselect);
    engine::ui::readUiEvent(r, "onEnter", s.m_OnEnter);
    engine::ui::readUiEvent(r, "onExit", s.m_OnExit);
  });

  // Reads onClick alone; the inherited fields are handled by the CustomSelectable entry.
  reg.add<CustomButton, CustomSelectable>(
      "CustomButton", [](CustomButton& b, const FieldReader& r) { engine::ui::readUiEvent(r, "onClick", b.m_OnClick); });

  reg.add<CustomToggleGroup>("CustomToggleGroup",
                             [](CustomToggleGroup& g, const FieldReader& r) { r("allowSwitchOff", g.m_AllowSwitchOff); });
  reg.op<CustomToggleGroup>("setAllowSwitchOff", &CustomToggleGroup::setAllowSwitchOff);

  reg.add<CustomToggle, CustomSelectable>("CustomToggle", [](CustomToggle& t, const FieldReader& r) {
    r.readComponent("group", t.groupRead);
    r("isOn", t.m_IsOn);
    engine::ui::readUiEventEntries(r, "onValueChanged", t.m_OnValueChanged.entries);
  });
  reg.op<CustomToggle>("setIsOn", &CustomToggle::setIsOn);

  reg.add<CustomSlider, CustomSelectable>("CustomSlider", [](CustomSlider& s, const FieldReader& r) {
    // Both rects land in holding fields, which CustomSlider::awake moves to m_FillRect and
    // m_HandleRect.
    r.readObject("fillRect", s.fillRectRead);
    r.readObject("handleRect", s.handleRectRead);
    // Direct writes make the order of range and value irrelevant here; CustomSlider::onEnable
    // clamps the value once all are known.
    r("direction", s.m_Direction);
    r("minValue", s.m_MinValue);
    r("maxValue", s.m_MaxValue);
    r("wholeNumbers", s.m_WholeNumbers);
    r("value", s.m_Value);
    // Fills in the entries only; CustomSlider::awake binds them.
    engine::ui::readUiEventEntries(r, "onValueChanged", s.m_OnValueChanged.entries);
  });
  reg.op<CustomSlider>("setValue", &CustomSlider::setValue);

  reg.add<ZarnAnim>("ZarnAnim", [](ZarnAnim& z, const FieldReader& r) {
    r("isCompleteIfKillTween", z.isCompleteIfKillTween);
    TweenAnimation::Read(z.animation, r.child("animation"));
  });
  reg.add<ZarnAnimBase>("ZarnAnimBase", [](ZarnAnimBase& z, const FieldReader& r) {
    r("isCompleteIfKillTween", z.isCompleteIfKillTween);
    auto list = r.array("animations");
    // Sized up front, so each entry starts from a default TweenAnimation and a second read
    // replaces the list instead of growing it.
    z.animations.assign(list.size(), TweenAnimation{});
    for (size_t i = 0; i < list.size(); ++i) TweenAnimation::Read(z.animations[i], list[i]);
  });
  reg.op<ZarnAnimBase>("PlayTween", &ZarnAnimBase::PlayTween);
}

}  // namespace simple_ui

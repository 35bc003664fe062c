/*
 * Declares a toggle and the group that lets its members be on one at a time. A toggle refers to
 * its group weakly, and the group lists its toggles by raw pointer, so membership depends on the
 * toggles registering and unregistering themselves. State changes go through the toggle's private
 * Set, which consults the group.
 */
#pragma once
// Toggles and toggle groups with the standard behaviour; the look is left to onValueChanged listeners.
#include <vector>

#include "simple_ui/selectables/custom_selectable.hpp"

namespace simple_ui::selectables {

class CustomToggleGroup;

class CustomToggle : public CustomSelectable, public engine::ui::IPointerClickHandler, public engine::ui::ISubmitHandler {
 public:
  bool isOn() const { return m_IsOn; }
  void setIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }
  CustomToggleGroup* group() const { return m_Group.get(); }
  void setGroup(CustomToggleGroup* group) { SetToggleGroup(group, true); }
  engine::ui::UiValueEvent<bool>& onValueChanged() { return m_OnValueChanged; }

  void onPointerClick(engine::ui::PointerEventData& e) override;
  void onSubmit(engine::ui::BaseEventData& e) override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onCloned(const engine::CloneMap& map) override;

  engine::WeakRef<CustomToggleGroup> m_Group;
  CustomToggleGroup* groupRead = nullptr;  // as read from a file; bound weakly on wake
  // Writing this field directly skips both the group and the listeners; setIsOn goes through both.
  bool m_IsOn = false;
  engine::ui::UiValueEvent<bool> m_OnValueChanged;

 private:
  void Set(bool value, bool sendCallback);
  void SetToggleGroup(CustomToggleGroup* newGroup, bool setMemberValue);
  void InternalToggle();
};

class CustomToggleGroup : public engine::Component {
 public:
  CustomToggleGroup() = default;
  // The member list is deliberately not copied: a copied group starts empty, and toggles enter it
  // by registering.
  CustomToggleGroup(const CustomToggleGroup& o) : Component(o), m_AllowSwitchOff(o.m_AllowSwitchOff) {}

  bool allowSwitchOff() const { return m_AllowSwitchOff; }
  void setAllowSwitchOff(bool on) { m_AllowSwitchOff = on; }

  // Raises "Toggle {0} is not part of ToggleGroup {1}" for a toggle that is not a member.
  void NotifyToggleOn(CustomToggle* toggle, bool sendCallback = true);
  void RegisterToggle(CustomToggle* toggle);
  void UnregisterToggle(CustomToggle* toggle);
  void EnsureValidState();
  bool AnyTogglesOn() const;
  std::vector<CustomToggle*> ActiveToggles() const;
  CustomToggle* GetFirstActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Refers to the live list, which changes as toggles come and go; copy it before looping over
  // code that may enable, disable or regroup a toggle.
  const std::vector<CustomToggle*>& Toggles() const { return m_Toggles; }

  void start() override { EnsureValidState(); }
  void onEnable() override { EnsureValidState(); }

  bool m_AllowSwitchOff = false;

 private:
  // Not owned. The order is that of registration, and it decides which member EnsureValidState and
  // GetFirstActiveToggle pick.
  std::vector<CustomToggle*> m_Toggles;
};

}  // namespace simple_ui::selectables

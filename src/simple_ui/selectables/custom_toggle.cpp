/*
 * Switches toggles on and off and keeps the members of a group exclusive. A click or submit
 * reaches Set, which stores the new state, lets the group switch the other members off and then
 * tells the listeners. The group calls back into Set on those members, so the two classes recurse
 * into each other, and the order of steps in Set is what ends the recursion. Toggles join the
 * group's list when enabled and leave it when disabled or destroyed.
 */
#include "simple_ui/selectables/custom_toggle.hpp"

#include <algorithm>
#include <stdexcept>

namespace simple_ui::selectables {

using namespace engine::ui;

void CustomToggle::awake() {
  CustomSelectable::awake();
  // A null pointer leaves the present group alone, so a group assigned before waking is kept.
  if (groupRead) m_Group = groupRead;
  groupRead = nullptr;
  m_OnValueChanged.bind();
}

void CustomToggle::onCloned(const engine::CloneMap& map) {
  CustomSelectable::onCloned(map);
  m_Group = map.map(m_Group.get());
  m_OnValueChanged.remap(map);
}

void CustomToggle::onEnable() {
  CustomSelectable::onEnable();
  // Passing false rejoins the remembered group without rewriting m_Group. If this toggle is on,
  // the other members are switched off, so the one enabled last wins.
  SetToggleGroup(m_Group.get(), false);
}

void CustomToggle::onDisable() {
  // Leaves the group's list but keeps m_Group, which onEnable needs to join again.
  SetToggleGroup(nullptr, false);
  CustomSelectable::onDisable();
}

void CustomToggle::onDestroy() {
  if (CustomToggleGroup* g = m_Group.get()) {
    // Must come before EnsureValidState, or a toggle on its way out could still count as the one
    // that is on.
    g->UnregisterToggle(this);
    g->EnsureValidState();
  }
}

void CustomToggle::SetToggleGroup(CustomToggleGroup* newGroup, bool setMemberValue) {
  if (CustomToggleGroup* old = m_Group.get()) old->UnregisterToggle(this);
  if (setMemberValue) m_Group = newGroup;
  // Registration has to precede the notification below, since NotifyToggleOn throws for a toggle
  // that is not in the list.
  if (newGroup && isActiveAndEnabled()) newGroup->RegisterToggle(this);
  if (newGroup && m_IsOn && isActiveAndEnabled()) newGroup->NotifyToggleOn(this);
}

void CustomToggle::Set(bool value, bool sendCallback) {
  if (m_IsOn == value) return;
  // Stored before the group is told: when B goes on and the group switches A off, A's own Set
  // finds B already on and so stays off.
  m_IsOn = value;
  CustomToggleGroup* g = m_Group.get();
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // Switching off the last member that is on is undone unless the group allows it. With A alone
    // on, a click sets it to false, AnyTogglesOn() finds none, and A goes back to true; its
    // listeners are then called with true.
    if (m_IsOn || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
      m_IsOn = true;
      g->NotifyToggleOn(this, sendCallback);
    }
  }
  if (sendCallback) m_OnValueChanged.invoke(m_IsOn);
}

void CustomToggle::InternalToggle() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  setIsOn(!m_IsOn);
}

void CustomToggle::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  InternalToggle();
}

void CustomToggle::onSubmit(BaseEventData&) { InternalToggle(); }

void CustomToggleGroup::NotifyToggleOn(CustomToggle* toggle, bool sendCallback) {
  if (!toggle || std::find(m_Toggles.begin(), m_Toggles.end(), toggle) == m_Toggles.end())
    throw std::invalid_argument("Toggle " + (toggle ? toggle->object().name() : std::string("None")) +
                                " is not part of ToggleGroup " + object().name());
  auto members = m_Toggles;  // setting a member off may change the list
  for (CustomToggle* t : members) {
    if (t == toggle) continue;
    if (sendCallback)
      t->setIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
}

void CustomToggleGroup::RegisterToggle(CustomToggle* toggle) {
  if (std::find(m_Toggles.begin(), m_Toggles.end(), toggle) == m_Toggles.end()) m_Toggles.push_back(toggle);
}

void CustomToggleGroup::UnregisterToggle(CustomToggle* toggle) { std::erase(m_Toggles, toggle); }

void CustomToggleGroup::EnsureValidState() {
  // With nothing on, the member registered first is chosen. An empty list is left alone, so a
  // group may have none on until a toggle joins.
  if (!m_AllowSwitchOff && !AnyTogglesOn() && !m_Toggles.empty()) {
    m_Toggles.front()->setIsOn(true);
    // Set skips the group when the group or the toggle is inactive, so the others are switched off
    // here in that case; otherwise this repeats work already done.
    NotifyToggleOn(m_Toggles.front());
  }
  // Of several that are on, the earliest registered stays: with A, B, C registered and B and C on,
  // C goes off.
  auto on = ActiveToggles();
  if (on.size() > 1) {
    CustomToggle* first = on.front();
    for (CustomToggle* t : on)
      if (t != first) t->setIsOn(false);
  }
}

bool CustomToggleGroup::AnyTogglesOn() const {
  return std::any_of(m_Toggles.begin(), m_Toggles.end(), [](CustomToggle* t) { return t->isOn(); });
}

std::vector<CustomToggle*> CustomToggleGroup::ActiveToggles() const {
  std::vector<CustomToggle*> out;
  for (CustomToggle* t : m_Toggles)
    if (t->isOn()) out.push_back(t);
  return out;
}

CustomToggle* CustomToggleGroup::GetFirstActiveToggle() const {
  auto on = ActiveToggles();
  return on.empty() ? nullptr : on.front();
}

void CustomToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool old = m_AllowSwitchOff;
  // Raised for the duration of the loop, because otherwise the last member to go off would switch
  // itself back on in Set.
  m_AllowSwitchOff = true;
  auto members = m_Toggles;
  for (CustomToggle* t : members) {
    if (sendCallback)
      t->setIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  m_AllowSwitchOff = old;
}

}  // namespace simple_ui::selectables

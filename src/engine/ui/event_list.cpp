#include "engine/ui/event_list.hpp"

#include "engine/core/json_value.hpp"
#include "engine/core/log.hpp"

namespace engine::ui {

void UiEvent::bind() {
  for (auto& e : entries) {
    if (e.target) e.targetRef = e.target;
    e.bound = true;
  }
}

void UiEvent::remap(const CloneMap& map) {
  for (auto& e : entries) {
    e.target = map.map(e.targetRef.get() ? e.targetRef.get() : e.target);
    e.targetRef = e.target;
    e.bound = true;
  }
}

void UiEvent::invoke() {
  // By index: an entry's operation may change the list.
  for (size_t i = 0; i < entries.size(); ++i) invokeEntry(entries[i]);
  listeners_.invoke();
}

namespace {
bool invokeEntryUnguarded(UiEventEntry& e, const OpArg& fallback) {
  // Entries made by code are bound on first use; file entries are bound when their control wakes.
  if (!e.bound) {
    if (e.target) e.targetRef = e.target;
    e.bound = true;
  }
  Object* target = e.targetRef.get();
  if (!target) {
    log::warning("[UiEvent] The target of '" + e.operation + "' is missing or destroyed");
    return false;
  }
  const OpArg& arg = std::holds_alternative<std::monostate>(e.argument) ? fallback : e.argument;
  auto& reg = ComponentRegistry::instance();
  if (e.operation == "setActive" && e.component.empty()) {
    if (!std::holds_alternative<bool>(arg)) {
      log::warning("[UiEvent] setActive needs a true or false argument");
      return false;
    }
    target->setActive(std::get<bool>(arg));
    return true;
  }
  if (!e.component.empty()) {
    for (auto& c : target->components()) {
      if (c->destroyed()) continue;
      const auto* entry = reg.entryOf(*c);
      bool match = false;
      for (const auto* en = entry; en && !match; en = en->base.empty() ? nullptr : reg.find(en->base))
        match = en->name == e.component;
      if (match && reg.invoke(*c, e.operation, arg)) return true;
    }
    log::warning("[UiEvent] '" + target->name() + "' has no " + e.component + " with operation '" + e.operation + "'");
    return false;
  }
  if (reg.sendMessage(*target, e.operation, arg) > 0) return true;
  log::warning("[UiEvent] No component of '" + target->name() + "' has operation '" + e.operation + "'");
  return false;
}
}  // namespace

// An entry whose argument is of the wrong kind, or whose operation throws, is logged; the other
// entries and the listeners of the event still run.
bool invokeEntry(UiEventEntry& e, const OpArg& fallback) {
  try {
    return invokeEntryUnguarded(e, fallback);
  } catch (const std::exception& ex) {
    log::error("[UiEvent] '" + e.operation + "' failed: " + ex.what());
  } catch (...) {
    log::error("[UiEvent] '" + e.operation + "' failed with an unknown exception");
  }
  return false;
}

void readUiEventEntries(const FieldReader& r, std::string_view key, std::vector<UiEventEntry>& out) {
  auto items = r.array(key);
  // Sized once: the reader resolves each target reference into its slot after the file is built.
  out.assign(items.size(), UiEventEntry{});
  for (size_t i = 0; i < items.size(); ++i) {
    const FieldReader& item = items[i];
    UiEventEntry& e = out[i];
    item.readObject("target", e.target);
    item("component", e.component);
    item("op", e.operation);
    if (e.operation.empty()) item.fail("op", "an event entry needs an operation name");
    if (item.has("arg")) {
      const auto& j = item.node()->j.at("arg");
      if (j.is_boolean()) e.argument = j.get<bool>();
      else if (j.is_number_integer()) e.argument = j.get<int>();
      else if (j.is_number()) e.argument = j.get<float>();
      else if (j.is_string()) e.argument = j.get<std::string>();
      else item.fail("arg", "expected a number, text or true/false");
    }
  }
}

}  // namespace engine::ui

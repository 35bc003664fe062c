/*
 * Keeps one key per role and translates keyboard keys into the ones the event system hears. A
 * static table indexed by role holds the bindings, and bind swaps entries so that no key serves
 * two roles. A separate capture state remembers one pressed key between beginCapture and
 * takeCaptured. Capturing does not bind: the captured key still has to go through bind, which may
 * refuse it.
 */
#include "engine/core/key_bindings.hpp"

#include <array>

namespace engine {

namespace {
// The order must follow the KeyRole values, because slot() uses the role's number as the index.
std::array<Key, 3>& table() {
  static std::array<Key, 3> keys{KeyBindings::DEFAULT_POINTER, KeyBindings::DEFAULT_SUBMIT,
                                 KeyBindings::DEFAULT_CANCEL};
  return keys;
}
size_t slot(KeyRole role) { return static_cast<size_t>(role); }
struct Capture {
  bool on = false;
  std::optional<Key> key;
};
Capture& capture() {
  static Capture c;
  return c;
}
}  // namespace

Key KeyBindings::keyOf(KeyRole role) { return table()[slot(role)]; }

bool KeyBindings::bindable(Key key) {
  switch (key) {
    case Key::Unknown:
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
    case Key::Tab:
      return false;
    default:
      // Deferring to fromStored keeps the two in step: a key that can be bound can also be
      // restored from its stored number.
      return fromStored(static_cast<int>(key)).has_value();
  }
}

bool KeyBindings::bind(KeyRole role, Key key) {
  if (!bindable(key)) return false;
  auto& keys = table();
  // With Enter as submit and Escape as cancel, binding submit to Escape first gives cancel Enter,
  // then submit Escape. The loop must run before the assignment below, since it reads the role's
  // old key. Rebinding a role to its own key changes nothing.
  for (Key& k : keys)
    if (k == key) k = keys[slot(role)];  // the other role takes this role's old key
  keys[slot(role)] = key;
  return true;
}

void KeyBindings::reset() {
  table() = {DEFAULT_POINTER, DEFAULT_SUBMIT, DEFAULT_CANCEL};
  capture() = {};
}

void KeyBindings::beginCapture() { capture() = {true, std::nullopt}; }
void KeyBindings::endCapture() { capture() = {}; }
bool KeyBindings::capturing() { return capture().on; }

bool KeyBindings::offerToCapture(Key key, bool down) {
  Capture& c = capture();
  if (!c.on) return false;
  // The first press wins; later presses are still swallowed but do not replace it.
  if (down && !c.key && key != Key::Unknown) c.key = key;
  return true;
}

std::optional<Key> KeyBindings::takeCaptured() {
  Capture& c = capture();
  // Polling before a key arrives leaves the capture on.
  if (!c.on || !c.key) return std::nullopt;
  std::optional<Key> key = c.key;
  c = {};
  return key;
}

std::optional<KeyRole> KeyBindings::roleOf(Key key) {
  const auto& keys = table();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<KeyRole>(i);
  return std::nullopt;
}

Key KeyBindings::routed(Key key) {
  // With submit moved to F1, F1 is heard as Enter and the real Enter as Unknown. With submit and
  // cancel swapped, Escape is heard as Enter and Enter as Escape.
  if (auto role = roleOf(key)) {
    if (*role == KeyRole::Submit) return Key::Enter;
    if (*role == KeyRole::Cancel) return Key::Escape;
    // The finger key only presses: Enter or Escape as the finger neither submit nor go back.
    return key == Key::Enter || key == Key::Escape ? Key::Unknown : key;
  }
  // Enter or Escape moved to another key no longer submit or cancel from the keyboard.
  if (key == Key::Enter || key == Key::Escape) return Key::Unknown;
  return key;
}

std::string KeyBindings::name(Key key) {
  switch (key) {
    case Key::Enter: return "Enter";
    case Key::Escape: return "Escape";
    case Key::Space: return "Space";
    case Key::Backspace: return "Backspace";
    case Key::F1: return "F1";
    case Key::F2: return "F2";
    case Key::F3: return "F3";
    default: break;
  }
  const int v = static_cast<int>(key);
  if (v >= 'a' && v <= 'z') return std::string(1, static_cast<char>(v - 'a' + 'A'));
  return "?";
}

std::optional<Key> KeyBindings::fromStored(int value) {
  // The range test works because the letter keys are numbered consecutively from 'a'.
  if (value >= 'a' && value <= 'z') return static_cast<Key>(value);
  switch (static_cast<Key>(value)) {
    case Key::Enter:
    case Key::Escape:
    case Key::Space:
    case Key::Backspace:
    case Key::F1:
    case Key::F2:
    case Key::F3:
      return static_cast<Key>(value);
    default:
      return std::nullopt;
  }
}

}  // namespace engine

#pragma once
// Which keyboard keys stand for the primary pointer (a press at the screen centre), submit and
// cancel. The window's input feeder routes keys through this table; pads keep their fixed buttons.
// A key bound to one role loses any other: binding a taken key swaps the two roles' keys.
#include <optional>
#include <string>

#include "engine/core/input.hpp"

namespace engine {

enum class KeyRole { Pointer = 0, Submit = 1, Cancel = 2 };

class KeyBindings {
 public:
  static constexpr Key DEFAULT_POINTER = Key::Space;
  static constexpr Key DEFAULT_SUBMIT = Key::Enter;
  static constexpr Key DEFAULT_CANCEL = Key::Escape;

  static Key keyOf(KeyRole role);
  // False (nothing changes) for a key that can't carry a role: Unknown and the navigation keys.
  static bool bind(KeyRole role, Key key);
  static bool bindable(Key key);
  static void reset();

  // The role a keyboard key plays, if any.
  static std::optional<KeyRole> roleOf(Key key);
  // The key the event system hears for a keyboard key: Enter for the submit key, Escape for the
  // cancel key, Unknown for a default key whose role went elsewhere or that is the finger key, the
  // key itself otherwise.
  static Key routed(Key key);

  // Waiting for the key to bind: while capturing, feeders hand each keyboard press to
  // offerToCapture instead of feeding it, so the key neither submits, backs nor presses.
  static void beginCapture();
  static void endCapture();
  static bool capturing();
  // True when the key was taken (a press while capturing) or swallowed (a release while capturing).
  static bool offerToCapture(Key key, bool down);
  // The key pressed since beginCapture, once; capturing ends when it is taken.
  static std::optional<Key> takeCaptured();

  static std::string name(Key key);
  // A key from a stored number, if it is one that can be bound.
  static std::optional<Key> fromStored(int value);
};

}  // namespace engine

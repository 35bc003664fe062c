#pragma once
// Input state for the current frame. Feeders (the window, tests, the bot) queue raw events at any time
// before or during step 1; the frame applies them at step 1, so reads in later steps see them.
// A pointer has one down and one up per hold: a press of a held pointer first releases it, and a
// release of a pointer that is not held is only a move.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// Pixel positions: origin top-left, y down, in window pixels.
enum class Key : int {
  Unknown = 0, Up, Down, Left, Right, Enter, Escape, Space, Tab, Backspace, F1, F2, F3,
  A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

struct PointerState {
  int id = 0;
  Vec2 position{0.f};
  bool down = false;  // pressed this frame
  bool held = false;  // held at the end of the frame
  bool up = false;    // released this frame
};

// One press, move or release of this frame, in arrival order (a run of moves of one pointer is one
// move). A lift and a new press in one frame read as both `up` and `down` with `held` set; the events
// say which came first.
struct PointerEvent {
  enum Kind { Down, Move, Up } kind = Down;
  int id = 0;
  Vec2 position{0.f};
  bool cancelled = false;  // an up that ends a hold without the player letting go (focus loss)
};

// One raw event as a feeder queued it: what a recorder stores and a player feeds back.
struct InputEvent {
  enum Kind { PointerDown, PointerMove, PointerUp, ReleaseAll, KeyDown, KeyUp } kind = PointerDown;
  int id = 0;
  Vec2 position{0.f};
  Key key = Key::Unknown;
  bool operator==(const InputEvent&) const = default;
};

class Input {
 public:
  static bool pointerDown(int id = 0);
  static bool pointerHeld(int id = 0);
  static bool pointerUp(int id = 0);
  static Vec2 pointerPosition(int id = 0);
  static const std::vector<PointerState>& pointers();  // pointers touched this frame or held
  static const std::vector<PointerEvent>& pointerEvents();  // this frame's presses, moves and releases, in order
  static bool keyDown(Key key);
  static bool keyHeld(Key key);
  static bool keyUp(Key key);
  static bool anyKeyDown();

  // Feeding.
  static void feedPointerDown(int id, Vec2 position);
  static void feedPointerMove(int id, Vec2 position);
  static void feedPointerUp(int id, Vec2 position);
  // Releases, in order with the rest of the queue, every pointer held at that point (focus loss).
  static void feedReleaseAllPointers();
  static void feedKeyDown(Key key);
  static void feedKeyUp(Key key);

  // Recording and playback. The recorder sees each frame's queue at step 1, just before it applies
  // (frames with no events too, so it can tell where a frame ends). A feed filter sees every event a
  // feeder queues and drops it by returning false; `inject` queues past the filter (a player that
  // stands in for the window, the keys and the bot). Empty functions remove them; reset() clears both.
  using Recorder = std::function<void(const std::vector<InputEvent>&)>;
  using FeedFilter = std::function<bool(const InputEvent&)>;
  static void setRecorder(Recorder recorder);
  static void setFeedFilter(FeedFilter filter);
  static void inject(const InputEvent& event);

  // For the frame loop: clears this-frame flags, applies queued events.
  static void applyQueued();
  static void reset();
};

}  // namespace engine

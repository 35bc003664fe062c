/*
 * Collects raw input events as they are fed and turns them, once per frame, into the down, held
 * and up state that the query functions read. The feed functions pass through one filter on their
 * way into the queue, while inject appends directly. applyQueued drops the previous frame's flags,
 * shows the queue to the recorder and replays it in order into one shared static state. Until that
 * call, a fed event is invisible to the queries.
 */
#include "engine/core/input.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace engine {

namespace {
using RawEvent = InputEvent;
struct InputState {
  std::vector<RawEvent> queue;
  Input::Recorder recorder;
  Input::FeedFilter filter;
  std::vector<PointerState> pointers;
  std::vector<PointerEvent> events;
  std::set<Key> held, down, up;
};
InputState& state() {
  static InputState s;
  return s;
}
PointerState* findPointer(int id) {
  for (auto& p : state().pointers)
    if (p.id == id) return &p;
  return nullptr;
}
// Adds an entry the first time an id is seen. The push may reallocate the list, so the returned
// reference holds only until another new pointer is added.
PointerState& pointer(int id) {
  if (auto* p = findPointer(id)) return *p;
  state().pointers.push_back(PointerState{id});
  return state().pointers.back();
}
}  // namespace

bool Input::pointerDown(int id) {
  auto* p = findPointer(id);
  return p && p->down;
}
bool Input::pointerHeld(int id) {
  auto* p = findPointer(id);
  return p && p->held;
}
bool Input::pointerUp(int id) {
  auto* p = findPointer(id);
  return p && p->up;
}
// An unknown pointer reads as (0, 0), the same as the top-left corner. A released pointer leaves
// the list at the next applyQueued, so its last position is there only for the frame of the
// release.
Vec2 Input::pointerPosition(int id) {
  auto* p = findPointer(id);
  return p ? p->position : Vec2(0.f);
}
const std::vector<PointerState>& Input::pointers() { return state().pointers; }
const std::vector<PointerEvent>& Input::pointerEvents() { return state().events; }
bool Input::keyDown(Key key) { return state().down.count(key) > 0; }
bool Input::keyHeld(Key key) { return state().held.count(key) > 0; }
bool Input::keyUp(Key key) { return state().up.count(key) > 0; }
bool Input::anyKeyDown() { return !state().down.empty(); }

namespace {
void feed(const RawEvent& e) {
  InputState& s = state();
  if (s.filter) {
    auto filter = s.filter;  // a copy: the filter may replace itself
    // The filter runs when the event is fed, so a dropped event reaches neither the recorder nor
    // the state.
    if (!filter(e)) return;
  }
  s.queue.push_back(e);
}
}  // namespace

void Input::feedPointerDown(int id, Vec2 position) { feed({RawEvent::PointerDown, id, position}); }
void Input::feedPointerMove(int id, Vec2 position) { feed({RawEvent::PointerMove, id, position}); }
void Input::feedPointerUp(int id, Vec2 position) { feed({RawEvent::PointerUp, id, position}); }
void Input::feedReleaseAllPointers() { feed({RawEvent::ReleaseAll}); }
void Input::feedKeyDown(Key key) { feed({RawEvent::KeyDown, 0, {}, key}); }
void Input::feedKeyUp(Key key) { feed({RawEvent::KeyUp, 0, {}, key}); }

void Input::setRecorder(Recorder recorder) { state().recorder = std::move(recorder); }
void Input::setFeedFilter(FeedFilter filter) { state().filter = std::move(filter); }
void Input::inject(const InputEvent& event) { state().queue.push_back(event); }

void Input::applyQueued() {
  InputState& s = state();
  // Pointers released last frame leave; the rest lose their this-frame flags.
  std::erase_if(s.pointers, [](const PointerState& p) { return p.up && !p.held; });
  // A pointer released and pressed again last frame has both up and held set; it survives the
  // erase above and only loses its flags.
  for (auto& p : s.pointers) p.down = p.up = false;
  s.down.clear();
  s.up.clear();
  s.events.clear();
  // The queue is moved out before the recorder runs, so events fed from inside the recorder wait
  // for the next frame.
  auto queue = std::move(s.queue);
  s.queue.clear();
  if (s.recorder) {
    auto recorder = s.recorder;
    recorder(queue);
  }
  // Reports the release at the stored position, so a caller with a newer one must store it first.
  // The down flag stays, so a tap within one frame reads as down and up with held false.
  auto release = [&s](PointerState& p, bool cancelled = false) {
    p.up = true;
    p.held = false;
    s.events.push_back({PointerEvent::Up, p.id, p.position, cancelled});
  };
  for (auto& e : queue) {
    switch (e.kind) {
      case RawEvent::PointerDown: {
        auto& p = pointer(e.id);
        // A press at (10, 10) followed by one at (50, 50) with no lift gives an Up at (10, 10),
        // then a Down at (50, 50).
        if (p.held) release(p);  // the previous press ends where it was
        p.position = e.position;
        p.down = true;
        p.held = true;
        s.events.push_back({PointerEvent::Down, p.id, p.position});
        break;
      }
      case RawEvent::PointerMove: {
        pointer(e.id).position = e.position;
        // Only neighbouring moves of one pointer merge: moves of pointers 0, 0, 1, 0 leave three
        // events, which keeps the order between pointers.
        if (!s.events.empty() && s.events.back().kind == PointerEvent::Move && s.events.back().id == e.id)
          s.events.back().position = e.position;
        else
          s.events.push_back({PointerEvent::Move, e.id, e.position});
        break;
      }
      case RawEvent::PointerUp: {
        PointerState* p = findPointer(e.id);
        if (!p) break;  // never seen: nothing to release
        p->position = e.position;
        if (p->held) release(*p);
        break;
      }
      case RawEvent::ReleaseAll:
        for (auto& p : s.pointers)
          if (p.held) release(p, true);
        break;
      case RawEvent::KeyDown:
        // A repeated KeyDown while the key is held does not count as a new press.
        if (!s.held.count(e.key)) s.down.insert(e.key);
        s.held.insert(e.key);
        break;
      case RawEvent::KeyUp:
        if (s.held.erase(e.key)) s.up.insert(e.key);
        break;
    }
  }
  // A hovering mouse (moved, never pressed) stays listed so the UI can track enter/exit.
}

void Input::reset() {
  InputState& s = state();
  s.queue.clear();
  s.recorder = nullptr;
  s.filter = nullptr;
  s.pointers.clear();
  s.events.clear();
  s.held.clear();
  s.down.clear();
  s.up.clear();
}

}  // namespace engine

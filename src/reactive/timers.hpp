#pragma once
// Frame and time based sources. All run on the frame dispatcher (see dispatcher.hpp).
// Counting starts when a subscriber arrives:
//  - frame timers fire in the dispatcher run of the frame `n` frames after the frame of
//    subscription (subscribing between frames counts from the last frame run);
//  - second timers fire in the first dispatcher run at which the engine's time (scaled or
//    unscaled) has advanced by the due time since subscription; the engine's times are
//    computed in double precision from the frame count, so a fixed step decides the same way
//    every run.
#include <cstdint>

#include "reactive/observable.hpp"

namespace rx {

// Emits 0 once after `frames` frames, then completes.
Observable<int64_t> timerFrames(int frames);
// Emits 0 once after `seconds`, then completes.
Observable<int64_t> timer(double seconds, bool unscaled = false);
// Emits 0 after `dueSeconds`, then 1, 2, ... every `periodSeconds`.
Observable<int64_t> timer(double dueSeconds, double periodSeconds, bool unscaled = false);
// Emits 0, 1, 2, ... every `seconds` (the first after one period); never completes.
Observable<int64_t> interval(double seconds, bool unscaled = false);
// Emits 0, 1, 2, ... every `frames` frames; never completes.
Observable<int64_t> intervalFrames(int frames);
// Emits the engine's frame number once per frame in the update step.
Observable<int64_t> everyUpdate();
// Emits the frame number once per frame with the timers (animate step).
Observable<int64_t> everyFrame();

}  // namespace rx

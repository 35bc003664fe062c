/*
 * Plays child tweens, pauses and callbacks on one timeline. The building calls mark a tween as
 * nested, which takes it out of the manager's own updates, and place it by start time. applyAt
 * turns a loop number and position into a timeline position, and render hands each child its local
 * time and fires the callbacks passed on the way. The previous position and rendered loop carry
 * over between calls, so a rewind has to reset them together with the children.
 */
#include "tween/sequence.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.hpp"
#include "tween/manager.hpp"
#include "tween/tween.hpp"

namespace tween {
namespace detail {

SequenceCore::SequenceCore() : Core(Kind::Sequence) { easeFn = easeFunction(Ease::Linear); }

// Example: with a duration of 2, appending a span of 1 places it at 2, sets lastStart to 2 and
// duration to 3; a join after that also starts at 2.
void SequenceCore::place(float at, Core* tween, float span) {
  Item item;
  item.at = std::max(0.f, at);
  item.span = span;
  item.tween = tween;
  // Kept ordered by start; equal starts keep the order they were placed in.
  auto pos = std::upper_bound(items.begin(), items.end(), item.at, [](float t, const Item& i) { return t < i.at; });
  items.insert(pos, std::move(item));
  lastStart = at;
  duration = std::max(duration, at + span);
}

// Leaves lastStart alone, so a join after a callback still lines up with the last placed tween.
void SequenceCore::placeCallback(float at, std::function<void()> f) {
  Item item;
  item.at = std::max(0.f, at);
  item.callback = std::move(f);
  auto pos = std::upper_bound(items.begin(), items.end(), item.at, [](float t, const Item& i) { return t < i.at; });
  items.insert(pos, std::move(item));
  duration = std::max(duration, item.at);
}

void SequenceCore::shift(float by) {
  for (auto& i : items) i.at += by;
  lastStart += by;
  duration += by;
}

// Odd yoyo loops run backwards: with duration 2, loop 1 at 0.5 renders 1.5.
void SequenceCore::applyAt(int loop, float pos) {
  bool backwards = loopType == LoopType::Yoyo && (loop & 1);
  float p;
  if (easeFn == easeFunction(Ease::Linear)) {
    p = backwards ? duration - pos : pos;
  } else {
    // A sequence of no length counts as finished. The eased result is clamped because back and
    // elastic eases leave the 0 to 1 range.
    float t = duration > 0.f ? std::clamp(pos / duration, 0.f, 1.f) : 1.f;
    p = std::clamp(easeFn(backwards ? 1.f - t : t, easeA, easeP) * duration, 0.f, duration);
  }
  if (loop != renderedLoop_) {
    if (renderedLoop_ >= 0 && loop > renderedLoop_) {
      // Finish the loop that ended, then start the next one from the top (yoyo turns around).
      bool prevBackwards = loopType == LoopType::Yoyo && (renderedLoop_ & 1);
      // Gives children and callbacks between the last frame and the loop's end their turn: going
      // from 0.9 to 0.05 of the next loop with duration 1 renders 1 first.
      render(prevBackwards ? 0.f : duration);
      // A callback fired by that render may have killed the sequence.
      if (!active) return;
      if (loopType != LoopType::Yoyo) rewindChildren();
    } else if (renderedLoop_ > loop) {
      rewindChildren();
    }
    renderedLoop_ = loop;
  }
  render(p);
}

void SequenceCore::render(float p) {
  const bool forward = p >= prevPos_;
  const float prev = prevPos_;
  const size_t n = items.size();
  for (size_t k = 0; k < n && active; ++k) {
    // Going back visits items in reverse, so where two children write the same property the
    // earlier one writes last.
    size_t idx = forward ? k : n - 1 - k;
    Item& it = items[idx];
    if (it.tween) {
      if (p + kTimeEpsilon < it.at) {
        // Not reached (any more): back to its start if it had run.
        if (it.last > 0.f) {
          it.last = 0.f;
          it.tween->gotoLocal(0.f);
        }
        continue;
      }
      // A finished child stays at its span and is not touched again: at 1 with span 2, position
      // 2.5 gives 1.5, while 4 and 5 both give 2.
      float local = std::clamp(p - it.at, 0.f, it.span);
      if (local != it.last) {
        it.last = local;
        it.tween->gotoLocal(local);
      }
    } else if (forward && it.at > prev + kTimeEpsilon && it.at <= p + kTimeEpsilon && it.callback) {
      // Fires only going forward, and once per pass, since the previous position is excluded. A
      // copy is run because a callback that adds to this sequence can move the items.
      auto f = it.callback;
      try {
        f();
      } catch (const std::exception& e) {
        engine::log::error(std::string("[tween] A sequence callback threw: ") + e.what());
      }
    }
  }
  prevPos_ = p;
}

void SequenceCore::rewindChildren() {
  for (size_t k = items.size(); k-- > 0;) {
    Item& it = items[k];
    if (it.tween && it.last > 0.f) {
      it.last = 0.f;
      it.tween->gotoLocal(0.f);
    }
  }
  // Lies before 0, so that a callback placed at 0 counts as passed on the next forward render.
  prevPos_ = -1.f;
}

void SequenceCore::resetToStart() {
  rewindChildren();
  renderedLoop_ = -1;
}

void SequenceCore::killChildren() {
  for (auto& it : items)
    if (it.tween) it.tween->kill(false);
}

}  // namespace detail

namespace {
detail::SequenceCore* seqCore(const Sequence& s) {
  detail::Core* c = s.core();
  return c && c->kind == detail::Kind::Sequence ? static_cast<detail::SequenceCore*>(c) : nullptr;
}

// A tween may join one sequence, before it has run.
detail::Core* adoptable(detail::SequenceCore* s, const Tween& t) {
  detail::Core* c = t.core();
  if (!s || !c) return nullptr;
  if (c == s || c->nested || c->startFired || c->position > 0.f || c->completedLoops > 0 || c->complete) {
    detail::warn("[tween] Can't add a tween that already runs, or runs in a sequence, to a sequence");
    return nullptr;
  }
  // The endless count is cut before span() is read for the placement, as items appended later need
  // a finite start.
  if (c->loops < 0) {
    detail::warn("[tween] An endless tween inside a sequence plays one loop");
    c->loops = 1;
  }
  // Marking the manager dirty lets collect drop the tween from the update list; a paused tween is
  // set playing because the sequence now drives it.
  c->nested = true;
  c->extras().parent = s;
  c->playing = true;
  detail::Manager::get().markDirty();
  return c;
}
}  // namespace

Sequence Sequence::wrapSequence(detail::Core* core) {
  Sequence s;
  Tween t = Tween::wrap(core);
  static_cast<Tween&>(s) = t;
  return s;
}

Sequence& Sequence::append(const Tween& t) {
  auto* s = seqCore(*this);
  if (auto* c = adoptable(s, t)) s->place(s->duration, c, c->span());
  return *this;
}

Sequence& Sequence::join(const Tween& t) {
  auto* s = seqCore(*this);
  if (auto* c = adoptable(s, t)) s->place(s->lastStart, c, c->span());
  return *this;
}

Sequence& Sequence::insert(float atSeconds, const Tween& t) {
  auto* s = seqCore(*this);
  if (auto* c = adoptable(s, t)) s->place(atSeconds, c, c->span());
  return *this;
}

Sequence& Sequence::prepend(const Tween& t) {
  auto* s = seqCore(*this);
  if (auto* c = adoptable(s, t)) {
    float span = c->span();
    // Shift before placing, or the new tween would move too. Prepending a span of 1 to a 2 s
    // sequence moves the old items 1 later and makes it 3 s long.
    s->shift(span);
    s->place(0.f, c, span);
  }
  return *this;
}

// A pause needs no item; the longer duration makes the next append start later.
Sequence& Sequence::appendInterval(float seconds) {
  if (auto* s = seqCore(*this)) s->duration += std::max(0.f, seconds);
  return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
  if (auto* s = seqCore(*this)) s->shift(std::max(0.f, seconds));
  return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> f) {
  if (auto* s = seqCore(*this)) s->placeCallback(s->duration, std::move(f));
  return *this;
}

Sequence& Sequence::insertCallback(float atSeconds, std::function<void()> f) {
  if (auto* s = seqCore(*this)) s->placeCallback(atSeconds, std::move(f));
  return *this;
}

// The manager skips a tween in the frame it is born, which leaves the rest of that frame to fill
// the sequence.
Sequence sequence() {
  auto* s = new detail::SequenceCore();
  detail::Manager::instance().adopt(s);
  return Sequence::wrapSequence(s);
}

}  // namespace tween

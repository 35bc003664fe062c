/*
 * Drives a run from recorded entries instead of live input. attach() adds three callbacks to the
 * engine's loop: one feeds the current frame's entries, one compares pose hashes and one quits at
 * the last recorded frame, while a filter refuses live events. The callbacks capture this object,
 * so detach() takes them out before it goes. The replay is held by reference and must outlive the
 * player.
 */
#include "main/replay/player.hpp"

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "main/replay/pose_hash.hpp"

namespace bulwark::replay {

Player::Player(const Replay& replay, bool window)
    : replay_(replay),
      window_(window),
      width_(replay.header.screenWidth),
      height_(replay.header.screenHeight),
      perHash_(framesPerHash(replay.header.step)) {}

Player::~Player() { detach(); }

void Player::attach(engine::Engine& eng) {
  engine_ = &eng;
  engine::Screen::setSize(width_, height_);
  engine::Input::setFeedFilter([this](const engine::InputEvent& e) {
    if (window_ && e.kind == engine::InputEvent::KeyDown && e.key == engine::Key::Escape) {
      escaped_ = true;
      engine::Application::quit();
    }
    return false;
  });
  loopIds_[0] = eng.loop().add(engine::Phase::Input, -1, [this] { feedFrame(engine::Time::frameCount()); }, "replay feed");
  loopIds_[1] = eng.loop().add(
      engine::Phase::LateUpdate, 1000000,
      [this] {
        const int64_t frame = engine::Time::frameCount();
        // After the first difference nothing more is hashed, so parting_ keeps the earliest frame
        // and compared_ stops counting there.
        if (frame % perHash_ != 0 || frame > replay_.lastFrame || parting_) return;
        auto it = replay_.poseHashes.find(frame);
        ++compared_;
        if (it == replay_.poseHashes.end() || it->second != poseHash()) parting_ = frame;
      },
      "replay poses");
  loopIds_[2] = eng.loop().add(
      engine::Phase::EndOfFrame, 1000000,
      [this] {
        if (engine::Time::frameCount() >= replay_.lastFrame) engine::Application::quit();
      },
      "replay end");
}

void Player::detach() {
  if (!engine_) return;
  // The engine may be gone by the time the destructor runs, so the address is compared before the
  // pointer is used.
  if (engine::Engine::exists() && &engine::Engine::current() == engine_) {
    engine::Input::setFeedFilter(nullptr);
    for (int id : loopIds_)
      if (id) engine_->loop().remove(id);
  }
  engine_ = nullptr;
}

void Player::feedFrame(int64_t frame) {
  const auto& entries = replay_.entries;
  while (next_ < entries.size() && entries[next_].frame < frame) ++next_;  // never: entries are in order
  for (; next_ < entries.size() && entries[next_].frame == frame; ++next_) {
    const Entry& e = entries[next_];
    switch (e.kind) {
      case Entry::Input: engine::Input::inject(e.event); break;
      // Only noted here and applied after the loop, so of several sizes in one frame the last one
      // counts.
      case Entry::Screen:
        width_ = e.width;
        height_ = e.height;
        break;
      case Entry::Focus: focused_ = e.focused; break;
    }
  }
  // The recording's screen holds whatever the real window does meanwhile.
  engine::Screen::setSize(width_, height_);
  engine::Screen::setFocused(focused_);
}

}  // namespace bulwark::replay

#pragma once
// A cue that needs neither colour nor sound: when an enemy's wind-up clip event "SwingStart" fires
// (the moment its sword trail lights), a mark drops above its head and stays for MARK_SECONDS, and the
// swing's sound plays while sound effects are on. Timed by the same clip events the fight and the bot read.
#include <memory>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "orb_utils/audio/orb_audio.hpp"

namespace engine::anim {
struct FiredClipEvent;
}

namespace game::combat::cues {

class WindUpCue final : public di::IInitializable, public di::IDisposable {
 public:
  static constexpr const char* EVENT_NAME = "SwingStart";
  static constexpr const char* MARK_TEMPLATE = "templates/fx/WindUpMark";
  static constexpr const char* MARK_NAME = "WindUpMark";
  static constexpr float MARK_SECONDS = 0.45f;
  static constexpr float MARK_HEIGHT = 2.6f;  // above the animated object's origin, in its local units
  static constexpr const char* SOUND = "Swing";

  using Interfaces = di::Interfaces<di::IInitializable, di::IDisposable>;
  using Inject = di::Inject<di::Opt<::orb_utils::orb_audio::IOrbAudio>>;
  explicit WindUpCue(std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> audio = nullptr) : _audio(std::move(audio)) {}
  ~WindUpCue() override { dispose(); }
  void initialize() override;
  void dispose() override;

 private:
  void OnClipEvent(const engine::anim::FiredClipEvent& e);
  void PlaySound();
  std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> _audio;
  int _subscription = -1;
};

}  // namespace game::combat::cues

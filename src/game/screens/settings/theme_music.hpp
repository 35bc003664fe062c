#pragma once
// The game's music: the theme loops from the start of the run while music is on. The music switch
// of the settings window stops it at once and starts it again.
#include <memory>

#include "data/audio/audio_base.hpp"
#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "orb_utils/audio/orb_audio.hpp"

namespace runtime::game::settings {

class IThemeMusic {
 public:
  virtual ~IThemeMusic() = default;
  // Starts the theme when music is on (from its beginning); nothing otherwise.
  virtual void Play() = 0;
};

namespace impl {

class ThemeMusic final : public IThemeMusic, public di::IInitializable {
 public:
  static constexpr const char* CLIP_NAME = "Theme";
  using Interfaces = di::Interfaces<IThemeMusic, di::IInitializable>;
  using Inject = di::Inject<di::Opt<::orb_utils::orb_audio::IOrbAudio>, di::Opt<::database::audio::IAudioBase>>;
  ThemeMusic(std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> audio,
             std::shared_ptr<::database::audio::IAudioBase> clips);
  void initialize() override { Play(); }
  void Play() override;

 private:
  std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> _audio;
  std::shared_ptr<::database::audio::IAudioBase> _clips;
};

}  // namespace impl
}  // namespace runtime::game::settings

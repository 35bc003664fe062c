#include "game/screens/settings/theme_music.hpp"

#include <exception>

#include "engine/core/log.hpp"

namespace runtime::game::settings::impl {

ThemeMusic::ThemeMusic(std::shared_ptr<::orb_utils::orb_audio::IOrbAudio> audio,
                       std::shared_ptr<::database::audio::IAudioBase> clips)
    : _audio(std::move(audio)), _clips(std::move(clips)) {}

void ThemeMusic::Play() {
  if (!_audio || !_clips) return;  // a context without the audio service or the catalogue stays silent
  try {
    _audio->PlayMusic(_clips->Get(CLIP_NAME));
  } catch (const std::exception& e) {
    // silence, not a stopped game
    engine::log::error(std::string("[ThemeMusic] The theme can't play: ") + e.what());
  }
}

}  // namespace runtime::game::settings::impl

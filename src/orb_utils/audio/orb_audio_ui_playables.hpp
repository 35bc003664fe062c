#pragma once
// Plays the declared UI clip on each pointer click of the controls named in the field tables of
// the context's IOrbUiSoundPlayable objects (see ui_sound_playable.hpp). A subscription ends with
// its control, or when this is disposed.
#include <memory>
#include <vector>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "orb_utils/audio/orb_audio.hpp"
#include "orb_utils/audio/ui_sound_playable.hpp"
#include "reactive/disposable.hpp"

namespace orb_utils::orb_audio {

class OrbAudioUiPlayables final : public di::IInitializable, public di::IDisposable {
 public:
  using Interfaces = di::Interfaces<di::IInitializable, di::IDisposable>;
  using Inject = di::Inject<di::All<IOrbUiSoundPlayable>, IOrbAudio>;

  OrbAudioUiPlayables(std::vector<std::shared_ptr<IOrbUiSoundPlayable>> soundPlayables,
                      std::shared_ptr<IOrbAudio> orbAudio);

  // Raises for a listed field that holds no selectable control.
  void initialize() override;
  void dispose() override { _disposables.dispose(); }

 private:
  std::vector<std::shared_ptr<IOrbUiSoundPlayable>> _soundPlayables;
  std::shared_ptr<IOrbAudio> _orbAudio;
  rx::CompositeDisposable _disposables;
};

}  // namespace orb_utils::orb_audio

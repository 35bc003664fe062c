/*
 * Turns per-type tables of sounding fields into click subscriptions. Tables are filed by type, and
 * initialize() looks up each playable, resolves its listed fields to controls and ties a UI
 * one-shot to their clicks.
 */
#include "orb_utils/audio/orb_audio_ui_playables.hpp"

#include <map>
#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/ui/selectable.hpp"
#include "simple_ui/extensions/custom_ui_component_extensions.hpp"

namespace orb_utils::orb_audio {

namespace {
// A function-local static, because Declare runs while namespace-scope variables are being
// initialized, perhaps before a plain global here would exist.
std::map<std::type_index, UiSoundTable>& tables() {
  static std::map<std::type_index, UiSoundTable> t;
  return t;
}
}  // namespace

void UiSoundTables::Add(std::type_index type, UiSoundTable table) { tables()[type] = std::move(table); }

const UiSoundTable* UiSoundTables::Find(const IOrbUiSoundPlayable& playable) {
  // typeid gives the run-time type and the match is exact, so a class derived from a declared type
  // needs a table of its own.
  auto it = tables().find(typeid(playable));
  return it == tables().end() ? nullptr : &it->second;
}

OrbAudioUiPlayables::OrbAudioUiPlayables(std::vector<std::shared_ptr<IOrbUiSoundPlayable>> soundPlayables,
                                         std::shared_ptr<IOrbAudio> orbAudio)
    : _soundPlayables(std::move(soundPlayables)), _orbAudio(std::move(orbAudio)) {}

void OrbAudioUiPlayables::initialize() {
  using simple_ui::extensions::CustomUIComponentExtensions::OnPointerClickAsObservable;
  for (auto& playable : _soundPlayables) {
    if (!playable) continue;
    const UiSoundTable* table = UiSoundTables::Find(*playable);
    if (!table) continue;
    for (const auto& field : table->fields) {
      auto* selectable = dynamic_cast<engine::ui::Selectable*>(field.accessor(*playable));
      if (!selectable)
        throw std::runtime_error(
            "[OrbAudioUiPlayables] Ui sound attribute can be applied only to UI.Button, UI.Toggle, sound playable: " +
            table->typeName);
      // The handler holds the service weakly and has its own copy of the clip name, so a click
      // after the service is gone does nothing.
      std::weak_ptr<IOrbAudio> audio = _orbAudio;
      std::string clip = field.clip;
      OnPointerClickAsObservable(*selectable)
          .subscribe([audio, clip](const rx::Unit&) {
            if (auto a = audio.lock()) a->PlayUi(clip);
          })
          .addTo(_disposables);
    }
  }
}

}  // namespace orb_utils::orb_audio

/*
 * Keeps the audio sources object alive across scene loads, points a clone at its own sources, and
 * registers the component with a reader for its two source fields.
 */
#include "orb_utils/audio/orb_audio_sources.hpp"

#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"

namespace orb_utils::orb_audio {

void OrbAudioSources::awake() { object().dontDestroyOnLoad(); }

// Without this remapping the copied pointers would still refer to the template's sources.
void OrbAudioSources::onCloned(const engine::CloneMap& map) {
  musicAudioSource = map.map(musicAudioSource);
  uiAndFxAudioSource = map.map(uiAndFxAudioSource);
}

void registerAudioServiceTypes() {
  auto& reg = engine::ComponentRegistry::instance();
  if (reg.find("OrbAudioSources")) return;
  reg.add<OrbAudioSources>("OrbAudioSources", [](OrbAudioSources& s, const engine::FieldReader& r) {
    r.readComponent("musicAudioSource", s.musicAudioSource);
    r.readComponent("uiAndFxAudioSource", s.uiAndFxAudioSource);
  });
}

}  // namespace orb_utils::orb_audio

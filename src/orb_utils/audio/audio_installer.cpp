/*
 * Binds the audio services into the container: an instantiated prefab supplies the sources, and
 * OrbAudio and OrbAudioUiPlayables are bound as non-lazy singles.
 */
#include "orb_utils/audio/audio_installer.hpp"

#include <stdexcept>

#include "di/container.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/instantiate.hpp"
#include "orb_utils/audio/orb_audio.hpp"
#include "orb_utils/audio/orb_audio_ui_playables.hpp"

namespace orb_utils::orb_audio {

using plugins::orb_utils::runtime::orb_audio::OrbAudio;

void AudioInstaller::read(const engine::FieldReader& r) { r("orbAudioSourcesPrefab", orbAudioSourcesPrefab); }

void AudioInstaller::install(di::Container& c) {
  // Done before the first bind, so a prefab without the component throws while the container is
  // still untouched by this installer. A null instance ends in the same error.
  engine::Object* instance = engine::instantiate(orbAudioSourcesPrefab);
  auto* sources = instance ? instance->getComponent<OrbAudioSources>() : nullptr;
  if (!sources) throw std::runtime_error("[AudioInstaller] " + orbAudioSourcesPrefab + " has no OrbAudioSources");
  // The engine owns the object (it survives scene changes); the binding only refers to it.
  c.bind<IOrbAudioSources>().fromInstance(*static_cast<IOrbAudioSources*>(sources)).asSingle().whenInjectedInto<OrbAudio>();
  c.bindInterfacesAndSelfTo<OrbAudio>().asSingle().nonLazy();
  c.bindInterfacesTo<OrbAudioUiPlayables>().asSingle().nonLazy();
}

void registerAudioInstaller() {
  registerAudioServiceTypes();
  auto& installers = di::InstallerRegistry::instance();
  // The has() check lets this function be called repeatedly without adding the installer twice.
  if (!installers.has(AudioInstaller::TypeName)) installers.add<AudioInstaller>(AudioInstaller::TypeName);
}

}  // namespace orb_utils::orb_audio

/*
 * Connects audio to the engine: component registration, clip fields in loaded data, and the
 * per-frame clock update. Sources call attachToEngine() on awake and on play, so the update is
 * hooked in on first use, once per engine.
 */
#include "engine/audio/audio_types.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/resources.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace engine::audio {
namespace {

// Compared by address only, so it is cleared at shutdown; otherwise a new engine at the same
// address would count as attached.
Engine* attachedEngine = nullptr;

void advanceSources() {
  double dt = Time::state().unscaledDt;
  const auto& sources = AudioSource::all();
  // By index: a source may start another one (and grow the list) from game code it calls.
  for (size_t i = 0; i < sources.size(); ++i) {
    AudioSource* s = sources[i];
    // A source that is detached or disabled keeps its time unchanged.
    if (s->attached() && s->isActiveAndEnabled()) s->advance(dt);
  }
}

}  // namespace

void detail::attachToEngine() {
  if (!Engine::exists()) return;
  Engine& e = Engine::current();
  if (attachedEngine == &e) return;
  attachedEngine = &e;
  e.loop().add(Phase::Animate, kAudioFrameOrder, advanceSources, "audio sources");
  e.shuttingDown.subscribe([] {
    attachedEngine = nullptr;
    // The pause is global and would otherwise carry over into the next engine.
    AudioListener::setPause(false);
  });
}

void readClip(const FieldReader& r, std::string_view key, std::shared_ptr<AudioClip>& out) {
  std::string path;
  r.read(key, path);
  // An empty path leaves the caller's clip as it was, while a failed load sets it to null before
  // reporting.
  if (path.empty()) return;
  out = Resources::load<AudioClip>(path);
  if (!out) r.fail(key, "no audio clip at resources/" + path + " (.wav or .ogg)");
}

void registerAudioTypes() {
  auto& reg = ComponentRegistry::instance();
  // One check covers both components, since they are registered together.
  if (reg.find("AudioSource")) return;
  reg.add<AudioSource>("AudioSource", [](AudioSource& s, const FieldReader& r) {
    // Settings are read into locals that start from the current values, then go through the
    // setters, so the volume is clamped.
    std::shared_ptr<AudioClip> clip = s.clip();
    readClip(r, "clip", clip);
    s.setClip(clip);
    float volume = s.volume();
    r("volume", volume);
    s.setVolume(volume);
    bool loop = s.loop(), playOnAwake = s.playOnAwake(), ignore = s.ignoreListenerPause();
    r("loop", loop);
    r("playOnAwake", playOnAwake);
    r("ignoreListenerPause", ignore);
    s.setLoop(loop);
    s.setPlayOnAwake(playOnAwake);
    s.setIgnoreListenerPause(ignore);
  });
  reg.op<AudioSource>("Play", &AudioSource::play);
  reg.op<AudioSource>("Stop", &AudioSource::stop);
  reg.op<AudioSource>("Pause", &AudioSource::pause);
  reg.op<AudioSource>("UnPause", &AudioSource::unpause);
  reg.add<AudioListener>("AudioListener");
}

}  // namespace engine::audio

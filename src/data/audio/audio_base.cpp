/*
 * Finds clips by name and gives the asset registry a reader that loads each sound while the
 * catalogue itself is being read.
 */
#include "data/audio/audio_base.hpp"

#include <stdexcept>

#include "engine/audio/resources.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"

namespace database::audio {

std::shared_ptr<engine::audio::AudioClip> AudioBase::Get(std::string_view key) const {
  for (const auto& clip : clips)
    if (clip.Name == key) return clip.Sound;
  throw std::out_of_range("[AudioBase] Can't find AudioClip with name: " + std::string(key));
}

void registerAudioBaseType() {
  auto& reg = engine::ComponentRegistry::instance();
  if (reg.findAsset(typeid(AudioBase))) return;
  reg.addAsset<AudioBase>(AudioBase::TypeName, [](AudioBase& base, const engine::FieldReader& r) {
    auto records = r.array("clips");
    // Sized once, so records[i] and clips[i] share an index.
    base.clips.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      records[i]("name", base.clips[i].Name);
      std::string path;
      records[i]("sound", path);
      base.clips[i].Sound = engine::audio::Resources::load<engine::audio::AudioClip>(path);
      // Reported on the record at reading time, while the path is still known, not when a caller
      // asks for the clip.
      if (!base.clips[i].Sound) records[i].fail("sound", "no clip at resources path '" + path + "'");
    }
  });
}

}  // namespace database::audio

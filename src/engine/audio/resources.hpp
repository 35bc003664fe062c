#pragma once
// Run-time loading by path from <assets>/resources, without the file extension:
// Resources::load<AudioClip>("Sound/Fx/Swing") reads resources/Sound/Fx/Swing.wav (or .ogg).
// A resource type T provides `static std::shared_ptr<T> loadResource(const path& base, const std::string& name)`.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine::audio {

class Resources {
 public:
  // Null when nothing is at the path (or the path leaves the resources folder). Loaded resources
  // are cached for the run.
  template <class T> static std::shared_ptr<T> load(std::string_view path) {
    auto base = resolve(path);
    if (base.empty()) return nullptr;
    if (auto hit = cached(typeid(T), base)) return std::static_pointer_cast<T>(hit);
    std::shared_ptr<T> loaded = T::loadResource(base, std::string(path));
    if (loaded) store(typeid(T), base, loaded);
    return loaded;
  }

  // <assets>/resources of the current engine (the project's assets folder without one), unless set.
  static std::filesystem::path root();
  static void setRoot(std::filesystem::path root);  // empty: back to the default
  static void clear();
  static size_t cachedCount();
  // How many files were read since start (the cache is what keeps this low).
  static size_t loadCount();

 private:
  static std::filesystem::path resolve(std::string_view path);
  static std::shared_ptr<void> cached(std::type_index type, const std::filesystem::path& base);
  static void store(std::type_index type, const std::filesystem::path& base, std::shared_ptr<void> value);
};

}  // namespace engine::audio

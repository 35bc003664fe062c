/*
 * Finds the resources folder, turns resource paths into file paths below it, and caches loaded
 * objects by type and full base path. cached() and store() work as a pair: a miss returns null and
 * the loaded value is stored afterwards.
 */
#include "engine/audio/resources.hpp"

#include <map>
#include <utility>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {
namespace {

struct Cache {
  std::filesystem::path root;
  // With the type in the key, one path loaded as two types makes two entries, and a void pointer
  // is read back only as the type it was stored under.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> entries;
  size_t loads = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

std::filesystem::path Resources::root() {
  // A root set by hand wins, then the engine's assets folder, then the default one.
  auto& c = cache();
  if (!c.root.empty()) return c.root;
  if (Engine::exists() && !engine::assets().root().empty()) return engine::assets().root() / "resources";
  return Engine::defaultAssetsFolder() / "resources";
}

void Resources::setRoot(std::filesystem::path root) { cache().root = std::move(root); }

void Resources::clear() { cache().entries.clear(); }

size_t Resources::cachedCount() { return cache().entries.size(); }

size_t Resources::loadCount() { return cache().loads; }

std::filesystem::path Resources::resolve(std::string_view path) {
  std::filesystem::path rel{std::string(path)};
  bool safe = !path.empty() && rel.is_relative() && !rel.has_root_name();
  // Compares whole path parts, so "Sound/../x" is refused but "a..b" is accepted.
  for (const auto& part : rel)
    if (part == "..") safe = false;
  if (!safe) {
    log::warning("[Resources] Can't load '" + std::string(path) + "': not a path inside the resources folder");
    return {};
  }
  return (root() / rel).lexically_normal();
}

std::shared_ptr<void> Resources::cached(std::type_index type, const std::filesystem::path& base) {
  auto& c = cache();
  auto it = c.entries.find({type, base.string()});
  if (it != c.entries.end()) return it->second;
  // Counts misses, including those whose load then fails; clear() does not reset it.
  ++c.loads;
  return nullptr;
}

void Resources::store(std::type_index type, const std::filesystem::path& base, std::shared_ptr<void> value) {
  cache().entries[{type, base.string()}] = std::move(value);
}

}  // namespace engine::audio

/*
 * Turns asset paths into parsed JSON and typed assets, answering repeated requests from two maps
 * that share one normalised key. loadErased() and loadTemplate() both take their document from
 * loadJson() and store the finished asset in cache_, while loadJson() fills json_. An asset is
 * stored only after its reading succeeded, so a failed load leaves no half-read asset behind,
 * though its parsed document may stay cached.
 */
#include "engine/core/assets.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/builder.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"
#include "engine/core/registry.hpp"

namespace engine {

namespace {
// Deepest bracket nesting of a JSON text (strings skipped), found before parsing so a hostile file
// fails with its name rather than deep in the parser or in whatever walks the tree.
size_t jsonNesting(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in "a\"[" doesn't end the string and the bracket
      // after it isn't counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test above keeps a stray closing bracket from wrapping the unsigned counter;
      // reporting it is left to the parser.
      --depth;
    }
  }
  return deepest;
}

// "templates/Enemy", "templates/Enemy.json" and "templates//Enemy" are one file, cached once.
std::string cacheKey(std::string_view path) {
  std::filesystem::path p = std::filesystem::path(std::string(path)).lexically_normal();
  if (p.extension() == ".json") p.replace_extension();
  return p.generic_string();
}
}  // namespace

std::filesystem::path AssetStore::resolve(std::string_view path, std::string_view extension) const {
  std::filesystem::path rel{std::string(path)};
  if (path.empty() || rel.is_absolute()) throw LoadError("[AssetStore] Bad asset path: '" + clipQuote(path) + "'");
  // Compares whole path components, so a name such as "a..b" passes.
  for (auto& part : rel)
    if (part == "..") throw LoadError("[AssetStore] Asset path leaves the assets folder: '" + clipQuote(path) + "'");
  std::filesystem::path full = root_ / rel;
  // Appends instead of replacing: "Enemy.v2" becomes "Enemy.v2.json", and "Enemy.json" stays as it
  // is.
  if (!extension.empty() && full.extension() != extension) full += std::string(extension);
  return full;
}

bool AssetStore::exists(std::string_view path, std::string_view extension) const {
  try {
    return std::filesystem::is_regular_file(resolve(path, extension));
  } catch (const LoadError&) {
    // A refused path counts as not existing, so callers can probe any text without catching
    // LoadError.
    return false;
  }
}

std::shared_ptr<const JsonValue> AssetStore::loadJson(std::string_view path) {
  std::string key = cacheKey(path);
  if (auto it = json_.find(key); it != json_.end()) return it->second;
  auto file = resolve(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LoadError(file.string() + ": can't open the file");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  if (jsonNesting(text) > kMaxJsonNesting)
    throw LoadError(file.string() + ": broken JSON: nests deeper than " + std::to_string(kMaxJsonNesting) + " levels");
  auto value = std::make_shared<JsonValue>();
  try {
    value->j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, numbers out of range, bad text encoding: every one names the file.
    throw LoadError(file.string() + ": broken JSON: " + clipQuote(e.what()));
  }
  json_[key] = value;
  return value;
}

std::shared_ptr<Asset> AssetStore::loadErased(std::string_view path, const std::type_info& type) {
  std::string key = cacheKey(path);
  // A hit is returned whatever its kind; load<T>() casts afterwards and gives null when the cached
  // asset isn't a T.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (type == typeid(TemplateAsset)) return loadTemplate(path);
  auto doc = loadJson(path);
  auto& reg = ComponentRegistry::instance();
  const ComponentRegistry::AssetKind* kind = nullptr;
  std::string file = resolve(path).string();
  // The file's own "type" picks the reader. Without one, the requested C++ type does, so an
  // untyped file can't be loaded as plain Asset unless that type is itself registered.
  if (doc->j.is_object() && doc->j.contains("type") && doc->j["type"].is_string()) {
    std::string name = doc->j["type"];
    kind = reg.findAsset(name);
    if (!kind) throw LoadError(file + ": unknown asset type '" + clipQuote(name) + "'");
  } else {
    kind = reg.findAsset(std::type_index(type));
    if (!kind) throw LoadError(file + ": the file names no asset \"type\"");
  }
  // Asking for plain Asset accepts whatever kind the file names; any other request must match
  // exactly, derived types included.
  if (type != typeid(Asset) && kind->type != std::type_index(type))
    throw LoadError(file + ": asset type '" + kind->name + "' is not the kind asked for");
  auto asset = kind->create();
  LoadContext ctx;
  ctx.file = file;
  FieldReader r(doc.get(), &ctx);
  try {
    if (kind->read) kind->read(*asset, r);
    for (auto& f : ctx.fixups) f();  // assets hold no object refs, but keep the contract
  } catch (const nlohmann::json::exception& e) {
    throw LoadError(file + ": " + clipQuote(e.what()));
  }
  asset->path_ = std::string(path);
  cache_[key] = asset;
  return asset;
}

std::shared_ptr<TemplateAsset> AssetStore::loadTemplate(std::string_view path) {
  std::string key = cacheKey(path);
  if (auto it = cache_.find(key); it != cache_.end()) {
    auto t = std::dynamic_pointer_cast<TemplateAsset>(it->second);
    if (!t) throw LoadError(resolve(path).string() + ": not a template");
    return t;
  }
  auto doc = loadJson(path);
  auto tpl = std::make_shared<TemplateAsset>();
  tpl->file = resolve(path).string();
  const nlohmann::json& j = doc->j;
  if (!j.is_object() || !j.contains("object") || !j["object"].is_object())
    throw LoadError(tpl->file + ": a template needs an \"object\" entry");
  // Shares ownership with the whole document while pointing at its "object" node. The parsed file
  // therefore lives as long as the template root is held, and its json_ entry counts as used.
  tpl->root = std::shared_ptr<const JsonValue>(doc, reinterpret_cast<const JsonValue*>(&j["object"]));
  tpl->path_ = std::string(path);
  cache_[key] = tpl;
  return tpl;
}

size_t AssetStore::releaseUnusedNow() {
  size_t dropped = 0;
  // Loop: dropping a catalogue can free the templates it held.
  for (bool again = true; again;) {
    again = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
      // A count of 1 means that the cache holds the last reference. If catalogue "b" holds
      // template "a", the first pass skips "a" and drops "b"; the second pass then finds "a" at 1.
      if (it->second.use_count() == 1) {
        it = cache_.erase(it);
        ++dropped;
        again = true;
      } else {
        ++it;
      }
    }
  }
  // Runs after the assets are gone, because a template keeps its document's count above 1.
  // Dropping one unused template thus adds 2 to the result: the asset and its document.
  for (auto it = json_.begin(); it != json_.end();) {
    if (it->second.use_count() == 1) {
      it = json_.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

bool AssetStore::isCached(std::string_view path) const {
  std::string key = cacheKey(path);
  return cache_.count(key) || json_.count(key);
}

void AssetStore::clear() {
  // Only the cache's references go; assets still held elsewhere stay alive, and the next load of
  // their path makes a separate copy.
  cache_.clear();
  json_.clear();
}

}  // namespace engine

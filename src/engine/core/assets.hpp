#pragma once
// Asset store: loads each file under the assets folder once and caches it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/async_operation.hpp"
#include "engine/core/math.hpp"

namespace engine {

class JsonValue;

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& assetPath() const { return path_; }

 private:
  friend class AssetStore;
  std::string path_;
};

// An object tree from assets/templates/NAME.json (or any file with "objects"/"object").
class TemplateAsset : public Asset {
 public:
  std::shared_ptr<const JsonValue> root;  // the root object's node
  std::string file;
};

// Surface look: colour, emission and an optional texture (sprite) name.
class Material : public Asset {
 public:
  std::string name;
  Color color = Color::white();
  Color emission = Color::black();
  std::string texture;
  float smoothness = 0.2f;
};

class AssetStore {
 public:
  static constexpr size_t kMaxJsonNesting = 256;  // arrays and objects inside each other, per file
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }

  // "templates/Camera" -> <root>/templates/Camera.json. Absolute paths and ".." are refused.
  std::filesystem::path resolve(std::string_view path, std::string_view extension = ".json") const;
  bool exists(std::string_view path, std::string_view extension = ".json") const;

  // Typed data asset (registered with ComponentRegistry::addAsset), cached. Raises LoadError.
  template <class T> std::shared_ptr<T> load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(loadErased(path, typeid(T)));
  }
  std::shared_ptr<Asset> loadErased(std::string_view path, const std::type_info& type);
  std::shared_ptr<TemplateAsset> loadTemplate(std::string_view path);
  std::shared_ptr<const JsonValue> loadJson(std::string_view path);  // parsed file, cached

  // Drops cached assets that nothing outside the cache refers to; completes next frame.
  AsyncOperationPtr unloadUnusedAssets();
  size_t releaseUnusedNow();
  bool isCached(std::string_view path) const;
  size_t cachedCount() const { return cache_.size() + json_.size(); }
  void clear();

 private:
  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache_;
  std::map<std::string, std::shared_ptr<const JsonValue>, std::less<>> json_;
};

}  // namespace engine

#pragma once
// Typed access to one JSON node of a scene, template or asset file. Errors name file, object and field.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class JsonValue;
class Object;
class Transform;
class Component;
class Asset;
struct LoadContext;

// Raised for a bad scene, template or asset file.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an error quotes from a file: at most about 200 characters, then "…", so a huge name in a
// broken file never floods the log.
constexpr size_t kQuoteLimit = 200;
std::string clipQuote(std::string_view text, size_t limit = kQuoteLimit);

class FieldReader {
 public:
  FieldReader() = default;
  FieldReader(const JsonValue* node, LoadContext* context) : node_(node), ctx_(context) {}

  bool valid() const { return node_ != nullptr; }
  bool has(std::string_view key) const;
  std::vector<std::string> keys() const;

  // An absent field leaves `out` as it is; a field of the wrong type raises LoadError.
  void read(std::string_view key, bool& out) const;
  void read(std::string_view key, int& out) const;
  void read(std::string_view key, int64_t& out) const;
  void read(std::string_view key, float& out) const;
  void read(std::string_view key, double& out) const;
  void read(std::string_view key, std::string& out) const;
  void read(std::string_view key, Vec2& out) const;
  void read(std::string_view key, Vec3& out) const;
  void read(std::string_view key, Vec4& out) const;
  void read(std::string_view key, Quat& out) const;  // [x,y,z,w] or {"euler":[x,y,z]}
  void read(std::string_view key, Color& out) const;  // [r,g,b(,a)] or "#rrggbb(aa)"
  void read(std::string_view key, std::vector<std::string>& out) const;
  void read(std::string_view key, std::vector<float>& out) const;
  void read(std::string_view key, std::vector<int>& out) const;
  template <class E>
    requires std::is_enum_v<E>
  void read(std::string_view key, E& out) const {
    int v = static_cast<int>(out);
    read(key, v);
    out = static_cast<E>(v);
  }
  // Shorthand: r("speed", speed).
  template <class T> void operator()(std::string_view key, T& out) const { read(key, out); }

  // Values of this node itself (array elements).
  bool isObject() const;
  bool isArray() const;
  bool isString() const;
  bool isNumber() const;
  float asFloat() const;
  int asInt() const;
  bool asBool() const;
  std::string asString() const;
  Vec3 asVec3() const;

  FieldReader child(std::string_view key) const;  // object-valued field; invalid when absent
  size_t size(std::string_view key) const;         // array length; 0 when absent
  std::vector<FieldReader> array(std::string_view key) const;
  std::vector<FieldReader> elements() const;  // this node as an array

  // References inside the same file: {"ref": localId} to an object, {"ref": id, "component": "Type"}
  // to a component. Resolved once the whole file is built.
  void readObject(std::string_view key, Object*& out) const;
  void readTransform(std::string_view key, Transform*& out) const;
  template <class T> void readComponent(std::string_view key, T*& out) const {
    readComponentErased(key, [&out](Component* c) -> bool {
      out = dynamic_cast<T*>(c);
      return out != nullptr;
    }, [&out](Object* o) -> bool { return (out = findOn<T>(o)) != nullptr; });
  }
  void readObjects(std::string_view key, std::vector<Object*>& out) const;
  template <class T> void readComponents(std::string_view key, std::vector<T*>& out) const {
    size_t n = size(key);
    out.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
      T** slot = &out[i];
      readComponentAt(key, i, [slot](Component* c) { return (*slot = dynamic_cast<T*>(c)) != nullptr; },
                      [slot](Object* o) { return (*slot = findOn<T>(o)) != nullptr; });
    }
  }

  // Assets by path ("templates/Camera", "materials/Stone"), loaded once through the asset store.
  template <class T> void readAsset(std::string_view key, std::shared_ptr<T>& out) const {
    std::string path;
    read(key, path);
    if (path.empty()) return;
    auto base = loadAssetErased(key, path, typeid(T));
    out = std::dynamic_pointer_cast<T>(base);
    if (!out) fail(key, "asset '" + clipQuote(path) + "' is not of the expected kind");
  }

  [[noreturn]] void fail(std::string_view key, const std::string& message) const;
  std::string where(std::string_view key) const;
  LoadContext* context() const { return ctx_; }
  const JsonValue* node() const { return node_; }

 private:
  template <class T> static T* findOn(Object* o);
  void readComponentErased(std::string_view key, std::function<bool(Component*)> assign,
                           std::function<bool(Object*)> assignFromObject) const;
  void readComponentAt(std::string_view key, size_t index, std::function<bool(Component*)> assign,
                       std::function<bool(Object*)> assignFromObject) const;
  std::shared_ptr<Asset> loadAssetErased(std::string_view key, const std::string& path,
                                         const std::type_info& type) const;
  const JsonValue* get(std::string_view key) const;

  const JsonValue* node_ = nullptr;
  LoadContext* ctx_ = nullptr;
};

}  // namespace engine

#include "engine/core/object.hpp"

template <class T>
T* engine::FieldReader::findOn(Object* o) {
  if (!o) return nullptr;
  // A transform (a UI rect, say) is no component: a reference to the object names its transform.
  if constexpr (std::is_base_of_v<Transform, T>)
    return dynamic_cast<T*>(&o->transform());
  else
    return o->getComponent<T>();
}

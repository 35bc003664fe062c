/*
 * Turns JSON nodes into typed values and object links, and raises errors that say where in the
 * file the problem lies. Plain values are checked and copied at once. References can point at
 * objects that are not built yet, so they are checked for shape here and queued on the load
 * context, to be resolved by id later. Child readers share the parent's document and context, so
 * both must outlive every reader made from them. Fields filled by a reference must also stay at
 * the same address until the queue has run.
 */
#include "engine/core/field_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/assets.hpp"
#include "engine/core/builder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/json_value.hpp"
#include "engine/core/registry.hpp"

namespace engine {

using nlohmann::json;

namespace {
// Nested readers point straight into the parent's document: JsonValue is a standard-layout wrapper
// whose only member is the json node, so the two addresses are interchangeable.
const JsonValue* wrap(const json& j) {
  // The cast below depends on both facts, so adding a member to JsonValue stops the build here.
  static_assert(sizeof(JsonValue) == sizeof(json));
  static_assert(std::is_standard_layout_v<JsonValue>);
  return reinterpret_cast<const JsonValue*>(&j);
}
// Wording for the "found ..." half of type errors; integers and fractions are told apart because
// integer fields refuse 2.0.
const char* typeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "text";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}
}  // namespace

std::string clipQuote(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // With a limit of 200 and a two-byte character in bytes 199 and 200, byte 200 is a continuation
  // byte, so the cut moves back to 199 and the whole character is dropped. The ellipsis comes on
  // top of the limit.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  return std::string(text.substr(0, cut)) + "\u2026";
}

// Returns null for an invalid reader, a node that isn't an object and a missing key alike. A key
// whose value is JSON null is found, so callers must handle that case themselves.
const JsonValue* FieldReader::get(std::string_view key) const {
  if (!node_ || !node_->j.is_object()) return nullptr;
  auto it = node_->j.find(key);
  if (it == node_->j.end()) return nullptr;
  return wrap(*it);
}

// Builds text such as "a.json: object 'Door' component 'Hinge' field 'speed'", leaving out the
// parts that are empty. The context describes what is being read now, so deferred work must take
// this text early.
std::string FieldReader::where(std::string_view key) const {
  std::string text = ctx_ ? ctx_->file : std::string("<data>");
  if (ctx_ && !ctx_->object.empty()) text += ": object '" + clipQuote(ctx_->object) + "'";
  if (ctx_ && !ctx_->component.empty()) text += " component '" + clipQuote(ctx_->component) + "'";
  if (!key.empty()) text += " field '" + clipQuote(key) + "'";
  return text;
}

void FieldReader::fail(std::string_view key, const std::string& message) const {
  // This never returns, and the checks in this code count on that: the lines after a failed check
  // use the value without testing it again.
  throw LoadError(where(key) + ": " + message);
}

bool FieldReader::has(std::string_view key) const { return get(key) != nullptr; }

std::vector<std::string> FieldReader::keys() const {
  std::vector<std::string> out;
  if (node_ && node_->j.is_object())
    for (auto& [k, v] : node_->j.items()) out.push_back(k);
  return out;
}

// Defines `v` and `j` in the calling method and returns from it when the field is absent, which is
// how defaults survive. It has to be the first statement, and the method must return void.
#define BW_GET(key)              \
  const JsonValue* v = get(key); \
  if (!v) return;                \
  const json& j = v->j;

void FieldReader::read(std::string_view key, bool& out) const {
  BW_GET(key);
  if (!j.is_boolean()) fail(key, std::string("expected true or false, found ") + typeName(j));
  out = j.get<bool>();
}
void FieldReader::read(std::string_view key, int& out) const {
  BW_GET(key);
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Read at 64 bits first, so 3000000000 is seen whole and refused by the range test instead of
    // being narrowed to some other int.
    auto value = j.get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) fail(key, "integer out of range");
    out = static_cast<int>(value);
    return;
  }
  fail(key, std::string("expected an integer, found ") + typeName(j));
}
void FieldReader::read(std::string_view key, int64_t& out) const {
  BW_GET(key);
  if (!j.is_number_integer() && !j.is_number_unsigned()) fail(key, std::string("expected an integer, found ") + typeName(j));
  out = j.get<int64_t>();
}
// Integers are accepted too, so a file may write 3 for 3.0.
void FieldReader::read(std::string_view key, float& out) const {
  BW_GET(key);
  if (!j.is_number()) fail(key, std::string("expected a number, found ") + typeName(j));
  out = j.get<float>();
}
void FieldReader::read(std::string_view key, double& out) const {
  BW_GET(key);
  if (!j.is_number()) fail(key, std::string("expected a number, found ") + typeName(j));
  out = j.get<double>();
}
void FieldReader::read(std::string_view key, std::string& out) const {
  BW_GET(key);
  if (!j.is_string()) fail(key, std::string("expected text, found ") + typeName(j));
  out = j.get<std::string>();
}

namespace {
// Succeeds only for an array of exactly N numbers. A wrong length is refused before `out` is
// touched, but a bad element leaves the earlier ones written, so callers read into a scratch
// array.
template <int N>
bool readFloats(const json& j, float* out) {
  if (!j.is_array() || j.size() != N) return false;
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}
}  // namespace

void FieldReader::read(std::string_view key, Vec2& out) const {
  BW_GET(key);
  float f[2];
  if (!readFloats<2>(j, f)) fail(key, "expected [x, y]");
  out = {f[0], f[1]};
}
void FieldReader::read(std::string_view key, Vec3& out) const {
  BW_GET(key);
  float f[3];
  if (!readFloats<3>(j, f)) fail(key, "expected [x, y, z]");
  out = {f[0], f[1], f[2]};
}
void FieldReader::read(std::string_view key, Vec4& out) const {
  BW_GET(key);
  float f[4];
  if (!readFloats<4>(j, f)) fail(key, "expected [x, y, z, w]");
  out = {f[0], f[1], f[2], f[3]};
}
void FieldReader::read(std::string_view key, Quat& out) const {
  BW_GET(key);
  float f[4];
  // Once "euler" is present it decides the outcome: a bad value there fails and the four-number
  // form is not tried.
  if (j.is_object() && j.contains("euler")) {
    float e[3];
    if (!readFloats<3>(j["euler"], e)) fail(key, "expected {\"euler\": [x, y, z]}");
    out = math::euler({e[0], e[1], e[2]});
    return;
  }
  if (!readFloats<4>(j, f)) fail(key, "expected [x, y, z, w] or {\"euler\": [x, y, z]}");
  // The file order is x, y, z, w while this constructor takes w first. Normalizing lets a file
  // hold rounded or scaled values: [0, 0, 0, 2] becomes the identity rotation.
  out = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
}
void FieldReader::read(std::string_view key, Color& out) const {
  BW_GET(key);
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The length and every digit are checked up front because strtoul would stop quietly at the
    // first bad character.
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
               std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; });
    if (hex) {
      unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
      // Six digits get an opaque alpha appended, so both forms unpack alike: "#336699" becomes
      // 0x336699ff, giving red 51/255 = 0.2 and alpha 1.
      if (s.size() == 7) v = (v << 8) | 0xff;
      out = {((v >> 24) & 255) / 255.f, ((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
      return;
    }
    fail(key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  // Alpha starts at 1 for the three-number form. Trying four first is harmless, as an array of
  // three fails on length before anything is written.
  float f[4] = {1, 1, 1, 1};
  if (readFloats<4>(j, f) || readFloats<3>(j, f)) {
    out = {f[0], f[1], f[2], f[3]};
    return;
  }
  fail(key, "expected [r, g, b] or [r, g, b, a]");
}
void FieldReader::read(std::string_view key, std::vector<std::string>& out) const {
  BW_GET(key);
  if (!j.is_array()) fail(key, "expected an array of texts");
  // The file's list replaces the default instead of extending it, so an empty array in the file
  // gives an empty list.
  out.clear();
  for (auto& e : j) {
    if (!e.is_string()) fail(key, "expected an array of texts");
    out.push_back(e.get<std::string>());
  }
}
void FieldReader::read(std::string_view key, std::vector<float>& out) const {
  BW_GET(key);
  if (!j.is_array()) fail(key, "expected an array of numbers");
  out.clear();
  for (auto& e : j) {
    if (!e.is_number()) fail(key, "expected an array of numbers");
    out.push_back(e.get<float>());
  }
}
void FieldReader::read(std::string_view key, std::vector<int>& out) const {
  BW_GET(key);
  if (!j.is_array()) fail(key, "expected an array of integers");
  out.clear();
  for (auto& e : j) {
    if (!e.is_number_integer()) fail(key, "expected an array of integers");
    out.push_back(e.get<int>());
  }
}
#undef BW_GET

bool FieldReader::isObject() const { return node_ && node_->j.is_object(); }
bool FieldReader::isArray() const { return node_ && node_->j.is_array(); }
bool FieldReader::isString() const { return node_ && node_->j.is_string(); }
bool FieldReader::isNumber() const { return node_ && node_->j.is_number(); }
// Values of the node itself have no default to fall back on, so an invalid reader fails here,
// unlike a keyed read. The empty key keeps the field part out of the message.
float FieldReader::asFloat() const {
  if (!isNumber()) fail("", "expected a number");
  return node_->j.get<float>();
}
int FieldReader::asInt() const {
  if (!node_ || !node_->j.is_number_integer()) fail("", "expected an integer");
  return node_->j.get<int>();
}
bool FieldReader::asBool() const {
  if (!node_ || !node_->j.is_boolean()) fail("", "expected true or false");
  return node_->j.get<bool>();
}
std::string FieldReader::asString() const {
  if (!isString()) fail("", "expected text");
  return node_->j.get<std::string>();
}
Vec3 FieldReader::asVec3() const {
  float f[3];
  if (!node_ || !readFloats<3>(node_->j, f)) fail("", "expected [x, y, z]");
  return {f[0], f[1], f[2]};
}

FieldReader FieldReader::child(std::string_view key) const {
  const JsonValue* v = get(key);
  // Reads on this invalid reader find nothing and leave their targets alone, so a missing section
  // keeps all its defaults without a test by the caller.
  if (!v) return FieldReader(nullptr, ctx_);
  if (!v->j.is_object()) fail(key, std::string("expected an object, found ") + typeName(v->j));
  return FieldReader(v, ctx_);
}
size_t FieldReader::size(std::string_view key) const {
  const JsonValue* v = get(key);
  if (!v) return 0;
  if (!v->j.is_array()) fail(key, std::string("expected an array, found ") + typeName(v->j));
  return v->j.size();
}
std::vector<FieldReader> FieldReader::array(std::string_view key) const {
  std::vector<FieldReader> out;
  // An absent field gives 0 and a non-array throws, so `v` is never null inside the loop.
  size_t n = size(key);
  const JsonValue* v = get(key);
  for (size_t i = 0; i < n; ++i) out.emplace_back(wrap(v->j[i]), ctx_);
  return out;
}
std::vector<FieldReader> FieldReader::elements() const {
  std::vector<FieldReader> out;
  if (!node_) return out;
  if (!node_->j.is_array()) fail("", "expected an array");
  for (auto& e : node_->j) out.emplace_back(wrap(e), ctx_);
  return out;
}

namespace {
// Takes a bare id or the object form, so 7 and {"ref": 7} mean the same. Anything else fails at
// once, a null array element included.
int refId(const FieldReader& r, const json& j, std::string_view key) {
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_object() && j.contains("ref") && j["ref"].is_number_integer()) return j["ref"].get<int>();
  r.fail(key, "expected a reference {\"ref\": id}");
}

// {"ref": id, "path": "a/b"} names a child below the object with that id, such as a part of a
// template instance, whose own objects have no ids in this file.
std::string refPath(const FieldReader& r, const json& j, std::string_view key) {
  if (!j.is_object() || !j.contains("path")) return {};
  if (!j["path"].is_string() || j["path"].get<std::string>().empty()) r.fail(key, "expected a child path text");
  return j["path"].get<std::string>();
}

// An empty path means the object itself. `at` is passed in ready-made because this runs after
// reading has moved on.
Object* descend(Object* o, const std::string& path, const std::string& at) {
  if (path.empty()) return o;
  Transform* t = o->transform().find(path);
  if (!t) throw LoadError(at + ": object '" + o->name() + "' has no child '" + path + "'");
  return &t->object();
}
}  // namespace

namespace {
// Queues `assign(object)` for once the whole file is built and every local id is known.
void queueObjectRef(const FieldReader& r, LoadContext* ctx, const json& j, std::string_view key,
                    std::function<void(Object*)> assign) {
  int id = refId(r, j, key);
  if (!ctx) r.fail(key, "references need a file context");
  // Location and path are copied into the closure as text, since the reader may be gone and the
  // context may describe another object when the fixup runs. The context itself is held by
  // pointer.
  std::string at = r.where(key);
  std::string path = refPath(r, j, key);
  ctx->fixups.push_back([ctx, id, at, path, assign = std::move(assign)] {
    auto it = ctx->ids.find(id);
    if (it == ctx->ids.end()) throw LoadError(at + ": no object with id " + std::to_string(id));
    assign(descend(it->second, path, at));
  });
}
}  // namespace

void FieldReader::readObject(std::string_view key, Object*& out) const {
  // Null means no reference and keeps the current value, whereas the plain reads treat null as a
  // wrong type.
  const JsonValue* v = get(key);
  if (!v || v->j.is_null()) return;
  queueObjectRef(*this, ctx_, v->j, key, [&out](Object* o) { out = o; });
}

void FieldReader::readTransform(std::string_view key, Transform*& out) const {
  const JsonValue* v = get(key);
  if (!v || v->j.is_null()) return;
  queueObjectRef(*this, ctx_, v->j, key, [&out](Object* o) { out = &o->transform(); });
}

void FieldReader::readObjects(std::string_view key, std::vector<Object*>& out) const {
  size_t n = size(key);
  // Sized once before any slot address is taken. Growing or replacing the vector before the fixups
  // run would leave those addresses dangling.
  out.assign(n, nullptr);
  const JsonValue* v = get(key);
  for (size_t i = 0; i < n; ++i) {
    Object** slot = &out[i];
    queueObjectRef(*this, ctx_, v->j[i], key, [slot](Object* o) { *slot = o; });
  }
}

namespace {
void queueComponentRef(const FieldReader& r, LoadContext* ctx, const json& j, std::string_view key,
                       std::function<bool(Component*)> assign, std::function<bool(Object*)> fromObject) {
  int id = refId(r, j, key);
  std::string type = j.is_object() && j.contains("component") && j["component"].is_string()
                         ? j["component"].get<std::string>()
                         : std::string();
  std::string at = r.where(key);
  if (!ctx) r.fail(key, "references need a file context");
  std::string path = refPath(r, j, key);
  ctx->fixups.push_back([ctx, id, type, at, path, assign, fromObject] {
    // Without a path, a component's own id wins over an object with the same number, and a type
    // mismatch is an error, not a reason to try the object. With a path the id must name an
    // object, as only objects have children.
    if (auto c = ctx->componentIds.find(id); path.empty() && c != ctx->componentIds.end()) {
      if (!assign(c->second)) throw LoadError(at + ": component " + std::to_string(id) + " is of another type");
      return;
    }
    auto it = ctx->ids.find(id);
    if (it == ctx->ids.end()) throw LoadError(at + ": no object with id " + std::to_string(id));
    Object* target = descend(it->second, path, at);
    if (!type.empty()) {
      const auto* entry = ComponentRegistry::instance().find(type);
      if (!entry) throw LoadError(at + ": unknown component type '" + clipQuote(type) + "'");
      // Takes the first component that is both of the named type and accepted by the field's own
      // type, so a named type that doesn't fit the field ends in the error below.
      for (auto& comp : target->components())
        if (entry->isInstance(*comp) && assign(comp.get())) return;
      throw LoadError(at + ": object " + std::to_string(id) + " has no component '" + clipQuote(type) + "'");
    }
    // No type was named, so the field's own type picks what to take from the object.
    if (!fromObject(target))
      throw LoadError(at + ": object " + std::to_string(id) + " has no component of the expected type");
  });
}
}  // namespace

void FieldReader::readComponentErased(std::string_view key, std::function<bool(Component*)> assign,
                                      std::function<bool(Object*)> fromObject) const {
  const JsonValue* v = get(key);
  if (!v || v->j.is_null()) return;
  queueComponentRef(*this, ctx_, v->j, key, std::move(assign), std::move(fromObject));
}

void FieldReader::readComponentAt(std::string_view key, size_t index, std::function<bool(Component*)> assign,
                                  std::function<bool(Object*)> fromObject) const {
  const JsonValue* v = get(key);
  // Only an absent field is skipped. A null element goes on to the id check and fails there.
  if (!v) return;
  queueComponentRef(*this, ctx_, v->j.at(index), key, std::move(assign), std::move(fromObject));
}

std::shared_ptr<Asset> FieldReader::loadAssetErased(std::string_view key, const std::string& path,
                                                    const std::type_info& type) const {
  try {
    return Engine::current().assets().loadErased(path, type);
  } catch (const LoadError& e) {
    // Raised again so the message leads with the field that asked for the asset, followed by the
    // asset's own error. Exceptions of other kinds pass through unchanged.
    fail(key, e.what());
  }
}

}  // namespace engine

/*
 * Turns records into JSON text and back, driven by the member list each record gives in visit() or
 * visitFields(). WriteRecord sends a StreamWriter through that list, and appendJson picks the text
 * form by member type, recursing into lists, optionals and nested records. ReadRecord parses the
 * text into a tree first, then sends a Reader through the same list, and fromJson checks and
 * converts each value. Writing and reading branch on types separately, so a new member type needs
 * a branch in appendJson, toJson and fromJson alike. ORB_UTILS_DEFINE_RECORD_CODEC ties both
 * directions to one record type.
 */
#pragma once
// JSON reading and writing of records that list their members (see record_codec.hpp). Include only in
// the .cpp that defines a record's codec: it brings in the JSON library.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "persistence/json/float_text.hpp"
#include "persistence/json/record_codec.hpp"

namespace orb_utils::json {

using Json = nlohmann::ordered_json;

// Raised for malformed JSON as well as for values that don't fit their member, so callers of
// ReadRecord need to catch just this type for bad input.
struct JsonReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace detail {

// Stands in for a real visitor in the concepts below; it is named only in unevaluated checks.
struct ProbeVisitor {
  template <class F>
  void operator()(const char*, F&) {}
};

template <class T>
concept MemberVisitable = requires(T& t, ProbeVisitor& v) { t.visit(v); };
template <class T>
concept FreeVisitable = requires(T& t, ProbeVisitor& v) { visitFields(v, t); };
// Texts and glm vectors are classes too, but have no visit, so they don't count as records.
template <class T>
concept Record = std::is_class_v<T> && (MemberVisitable<T> || FreeVisitable<T>);

// A member visit() wins when a type offers both forms.
template <class V, class T>
void visitRecord(V& v, T& record) {
  if constexpr (MemberVisitable<T>)
    record.visit(v);
  else
    visitFields(v, record);
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Being [[noreturn]], it lets readInteger end in a call to it without a return statement.
[[noreturn]] inline void bad(const std::string& member, const char* what) {
  throw JsonReadError("member \"" + member + "\": " + what);
}

// --- writing ---

template <class T>
Json toJson(const T& value, JsonStyle style);

// Decides what the Settings style leaves out. The comparison is with the type's zero, not with the
// value a new record gives the member: a Money of 300 is written even if new records start at 300.
// A quaternion counts as default only with all four parts zero, so the identity (w = 1) is
// written. An optional holding 0 has a value and is written too.
template <class T>
bool isDefault(const T& value) {
  if constexpr (std::is_same_v<T, bool>)
    return !value;
  else if constexpr (std::is_arithmetic_v<T>)
    return value == T{};
  else if constexpr (std::is_enum_v<T>)
    return static_cast<std::underlying_type_t<T>>(value) == 0;
  else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3>)
    return value == T(0.0f);
  else if constexpr (std::is_same_v<T, glm::quat>)
    return value.x == 0.0f && value.y == 0.0f && value.z == 0.0f && value.w == 0.0f;
  else if constexpr (IsOptional<T>::value)
    return !value.has_value();
  else
    return false;  // texts, lists and records are written whenever present
}

struct Writer {
  Json& out;
  JsonStyle style;
  template <class F>
  void operator()(const char* name, F& value) {
    // An optional without a value is dropped in both styles; only list items can become null.
    if constexpr (IsOptional<F>::value) {
      if (!value) return;
    }
    if (style == JsonStyle::Settings && isDefault(value)) return;
    out[name] = toJson(value, style);
  }
};

// Floats go through their shortest text so the file shows 0.1, not 0.10000000149011612.
inline Json floatJson(float value) {
  // NaN and infinity have no JSON number; the library prints them as null, which Reader later
  // treats as a missing member.
  if (!std::isfinite(value)) return Json(static_cast<double>(value));
  return Json(FloatAsShortestDouble(value));
}

// Tree form of a value. appendJson calls it for floating-point values, and its branches have to
// agree with appendJson's, since both promise the same text.
template <class T>
Json toJson(const T& value, JsonStyle style) {
  // Has to come before the arithmetic branch, as bool is an arithmetic type too.
  if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return floatJson(value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value)));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    float c[2] = {value.x, value.y};
    return Json(JoinFloats(c));
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    float c[3] = {value.x, value.y, value.z};
    return Json(JoinFloats(c));
  } else if constexpr (std::is_same_v<T, glm::quat>) {
    float c[4] = {value.x, value.y, value.z, value.w};
    return Json(JoinFloats(c));
  } else if constexpr (IsOptional<T>::value) {
    return value ? toJson(*value, style) : Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& item : value) array.push_back(toJson(item, style));
    return array;
  } else {
    static_assert(Record<T>, "a stored member must be a number, bool, enum, text, vector, quaternion, optional, "
                             "list or a record with visit()");
    // Json is the ordered variant, so keys keep the order in which visit() names them.
    Json object = Json::object();
    Writer writer{object, style};
    // visit() isn't const because Reader assigns through the same list, so const has to be dropped
    // to call it here.
    visitRecord(writer, const_cast<T&>(value));  // the writer only reads
    return object;
  }
}

// Appends the compact text of value, byte for byte what toJson(value).dump() gives, without building
// the tree: a snapshot's tree takes ten times its text in small allocations, and a fresh thread's
// arena hands those pages back to the system after every save. Numbers with a fraction and texts
// that need escaping go through the library.
template <class T>
void appendJson(std::string& out, const T& value, JsonStyle style);

// Plain printable ASCII (names, vector texts) goes straight out; anything else is escaped by the library.
inline void appendText(std::string& out, std::string_view text) {
  // The whole text is checked before anything is appended, so the library path never follows a
  // half-written string. Bytes above 0x7f are caught whether char is signed (they are below 0x20)
  // or unsigned (above 0x7e).
  for (char c : text) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      out += Json(std::string(text)).dump();
      return;
    }
  }
  out += '"';
  out += text;
  out += '"';
}

inline void appendKey(std::string& out, const char* name) {
  appendText(out, name);
  out += ':';
}

template <class I>
void appendInteger(std::string& out, I value) {
  // The longest 64-bit values, such as -9223372036854775808, take 20 characters. to_chars adds no
  // terminator, hence the append up to end.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Writes the members of one object; each nested record gets its own StreamWriter, and with it its
// own first flag.
struct StreamWriter {
  std::string& out;
  JsonStyle style;
  bool first = true;
  template <class F>
  void operator()(const char* name, F& value) {
    if constexpr (IsOptional<F>::value) {
      if (!value) return;
    }
    if (style == JsonStyle::Settings && isDefault(value)) return;
    // The comma waits until the member is known to be written. With A = 0, B = 5 and C = 7 in the
    // Settings style, A is skipped and the result is "B":5,"C":7 with no stray comma.
    if (!first) out += ',';
    first = false;
    appendKey(out, name);
    appendJson(out, value, style);
  }
};

template <class T>
void appendJson(std::string& out, const T& value, JsonStyle style) {
  if constexpr (IsOptional<T>::value) {
    if (value)
      appendJson(out, *value, style);
    else
      out += "null";  // an empty item of a list; members that are none are left out before this
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      appendJson(out, item, style);
    }
    out += ']';
  } else if constexpr (Record<T>) {
    out += '{';
    StreamWriter writer{out, style};
    visitRecord(writer, const_cast<T&>(value));  // the writer only reads
    // With no member written, the object is still complete: "{}".
    out += '}';
  } else if constexpr (std::is_same_v<T, bool>) {
    // bool is an integral type, and std::to_chars doesn't accept it, so this branch must stay
    // ahead of the integral one.
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    appendInteger(out, value);
  } else if constexpr (std::is_enum_v<T>) {
    appendInteger(out, static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value)));
  } else if constexpr (std::is_same_v<T, std::string>) {
    appendText(out, value);
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    float c[2] = {value.x, value.y};
    appendText(out, JoinFloats(c));
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    float c[3] = {value.x, value.y, value.z};
    appendText(out, JoinFloats(c));
  } else if constexpr (std::is_same_v<T, glm::quat>) {
    // The parts are stored as x|y|z|w, the order readFloats expects.
    float c[4] = {value.x, value.y, value.z, value.w};
    appendText(out, JoinFloats(c));
  } else {
    out += toJson(value, style).dump();  // floating point: the library's shortest form
  }
}

// --- reading ---

template <class T>
void fromJson(const Json& in, T& value, const std::string& name);

// Looks up each member by name, so the order of keys in the text doesn't matter and keys the
// record doesn't list are ignored.
struct Reader {
  const Json& in;
  template <class F>
  void operator()(const char* name, F& value) {
    auto it = in.find(name);
    if (it == in.end() || it->is_null()) return;  // keeps the new record's value
    fromJson(*it, value, name);
  }
};

// Reads an integer without letting it wrap: 300 for an 8-bit unsigned member raises, and so does
// -1. A number with a fraction part, even 3.0, is refused, because the parser holds it as floating
// point.
template <class T>
T readInteger(const Json& in, const std::string& name) {
  using Limits = std::numeric_limits<T>;
  // Must come first: is_number_integer() is also true for unsigned values, and one above the int64
  // maximum would turn negative in the branch below.
  if (in.is_number_unsigned()) {
    auto v = in.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(Limits::max())) bad(name, "integer out of range");
    return static_cast<T>(v);
  }
  if (in.is_number_integer()) {
    auto v = in.get<std::int64_t>();
    if constexpr (std::is_signed_v<T>) {
      if (v < static_cast<std::int64_t>(Limits::min()) || v > static_cast<std::int64_t>(Limits::max()))
        bad(name, "integer out of range");
    } else {
      if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max()))
        bad(name, "integer out of range");
    }
    return static_cast<T>(v);
  }
  bad(name, "expected an integer");
}

template <class T>
void readFloats(const Json& in, T& value, const std::string& name) {
  if (!in.is_string()) bad(name, "expected a \"x|y|...\" text");
  // The part count follows from the type; SplitFloats takes it from the size of c and refuses any
  // other number of pieces.
  constexpr int n = std::is_same_v<T, glm::vec2> ? 2 : std::is_same_v<T, glm::vec3> ? 3 : 4;
  float c[n];
  // value is touched only after the whole text has parsed.
  if (!SplitFloats(in.get_ref<const std::string&>(), c)) bad(name, "malformed vector text");
  // Assigned by name because glm's index order for quaternions depends on its configuration.
  if constexpr (n == 4) {
    value.x = c[0];
    value.y = c[1];
    value.z = c[2];
    value.w = c[3];
  } else {
    for (int i = 0; i < n; ++i) value[i] = c[i];
  }
}

// Converts one JSON value into a member, raising JsonReadError with the member's name on a wrong
// kind. Errors inside a list carry the list's name, without an index.
template <class T>
void fromJson(const Json& in, T& value, const std::string& name) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) bad(name, "expected true or false");
    value = in.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!in.is_number()) bad(name, "expected a number");
    double d = in.get<double>();
    // Checked as a double before narrowing: 1e39 is a valid double but exceeds the largest float,
    // about 3.4e38.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      bad(name, "number out of range");
    if (!std::isfinite(d)) bad(name, "number out of range");
    value = static_cast<T>(d);
  } else if constexpr (std::is_integral_v<T>) {
    value = readInteger<T>(in, name);
  } else if constexpr (std::is_enum_v<T>) {
    // The range check is that of the underlying type; the number isn't compared with the named
    // enumerators.
    value = static_cast<T>(readInteger<std::underlying_type_t<T>>(in, name));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) bad(name, "expected a text");
    value = in.get<std::string>();
  } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                       std::is_same_v<T, glm::quat>) {
    readFloats(in, value, name);
  } else if constexpr (IsOptional<T>::value) {
    // Read into a separate object first, so value stays as it was if the conversion raises.
    typename T::value_type inner{};
    fromJson(in, inner, name);
    value = std::move(inner);
  } else if constexpr (IsVector<T>::value) {
    if (!in.is_array()) bad(name, "expected a list");
    value.clear();
    value.reserve(in.size());
    for (const auto& item : in) {
      typename T::value_type element{};
      // A null item keeps its place as a value-initialized element: in a list of optionals,
      // [1,null] gives two items, the second without a value.
      if (!item.is_null()) fromJson(item, element, name);
      value.push_back(std::move(element));
    }
  } else {
    static_assert(Record<T>);
    if (!in.is_object()) bad(name, "expected an object");
    Reader reader{in};
    visitRecord(reader, value);
  }
}

}  // namespace detail

template <class T>
std::string WriteRecord(const T& record, JsonStyle style) {
  std::string text;
  detail::appendJson(text, record, style);
  return text;
}

template <class T>
T ReadRecord(std::string_view text) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw JsonReadError(e.what());
  }
  if (!root.is_object()) throw JsonReadError("the record is not a JSON object");
  // Starts from a new record, which supplies the values of missing members. It is local, so a
  // failed read hands nothing half-filled to the caller.
  T record{};
  detail::Reader reader{root};
  detail::visitRecord(reader, record);
  return record;
}

}  // namespace orb_utils::json

// Both functions are defined with qualified names, so use this at global scope, in one .cpp per
// type, after the matching declaration.
#define ORB_UTILS_DEFINE_RECORD_CODEC(Type)                                                                 \
  std::string orb_utils::json::RecordCodec<Type>::Write(const Type& record, orb_utils::json::JsonStyle style) { \
    return orb_utils::json::WriteRecord(record, style);                                                     \
  }                                                                                                         \
  Type orb_utils::json::RecordCodec<Type>::Read(std::string_view text) {                                    \
    return orb_utils::json::ReadRecord<Type>(text);                                                         \
  }

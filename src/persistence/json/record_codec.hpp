#pragma once
// The boundary between records and the JSON library. A record lists its members once:
//
//   struct CommonPlayerData {
//     EScene Level = EScene::Level_01;
//     std::int32_t Money = 300;
//     template <class V> void visit(V& v) { v("Level", Level); v("Money", Money); }
//   };
//
// (a free `visitFields(V&, Record&)` found by lookup works too, for types one can't edit).
// Its header declares the codec with ORB_UTILS_DECLARE_RECORD_CODEC(Type) at global scope, and one .cpp
// that includes "persistence/json/json_codec.hpp" defines it with ORB_UTILS_DEFINE_RECORD_CODEC(Type).
// Only that .cpp sees the JSON library.
#include <string>
#include <string_view>

namespace orb_utils::json {

enum class JsonStyle {
  // Every member in declaration order, compact: the flat records of the synchronous store.
  Flat,
  // Shared serializer settings: members that are none or equal to their type's default are left out.
  Settings,
};

// Specialised per record type; see above.
template <class T>
struct RecordCodec;

}  // namespace orb_utils::json

#define ORB_UTILS_DECLARE_RECORD_CODEC(Type)                               \
  template <>                                                              \
  struct orb_utils::json::RecordCodec<Type> {                              \
    static std::string Write(const Type& record, JsonStyle style);         \
    /* Missing members keep a new record's values; throws on bad input. */ \
    static Type Read(std::string_view text);                               \
  }

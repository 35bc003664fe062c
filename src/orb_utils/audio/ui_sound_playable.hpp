#pragma once
// Click sounds declared beside a type. C++ has no attributes, so a type that registers as
// IOrbUiSoundPlayable lists its sounding fields in a table next to its declaration:
//
//   struct MenuView : simple_ui::abstracts::UiView, orb_utils::orb_audio::IOrbUiSoundPlayable {
//     simple_ui::selectables::CustomButton* playButton = nullptr;
//   };
//   ORB_UI_SOUNDS(MenuView, ORB_UI_SOUND(MenuView, playButton, "Click"));
//
// A field may hold anything; at start it must hold a selectable control, or the UI sounds fail.
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/object.hpp"

namespace orb_utils::orb_audio {

// Marker of objects whose fields carry click sounds.
class IOrbUiSoundPlayable {
 public:
  virtual ~IOrbUiSoundPlayable() = default;
};

struct UiSoundField {
  std::string field;
  std::string clip;  // the UI clip name
  // The field's value as a component; null when it holds none (or something that is no component).
  std::function<engine::Component*(IOrbUiSoundPlayable&)> accessor;
};

struct UiSoundTable {
  std::string typeName;
  std::vector<UiSoundField> fields;
};

namespace detail {
template <class T>
struct IsWeakRef : std::false_type {};
template <class T>
struct IsWeakRef<engine::WeakRef<T>> : std::true_type {};
}  // namespace detail

template <class T, class M>
UiSoundField UiSound(std::string field, M T::*member, std::string clip) {
  return {std::move(field), std::move(clip), [member](IOrbUiSoundPlayable& p) -> engine::Component* {
            auto* self = dynamic_cast<T*>(&p);
            if (!self) return nullptr;
            auto& value = self->*member;
            using V = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_pointer_v<V> && std::is_base_of_v<engine::Component, std::remove_pointer_t<V>>)
              return value;
            else if constexpr (detail::IsWeakRef<V>::value)
              return value.get();
            else
              return nullptr;
          }};
}

class UiSoundTables {
 public:
  template <class T>
  static bool Declare(std::string typeName, std::vector<UiSoundField> fields) {
    Add(typeid(T), UiSoundTable{std::move(typeName), std::move(fields)});
    return true;
  }
  // The table of the object's run-time type; null when it declares none.
  static const UiSoundTable* Find(const IOrbUiSoundPlayable& playable);

 private:
  static void Add(std::type_index type, UiSoundTable table);
};

}  // namespace orb_utils::orb_audio

#define ORB_UI_SOUND(Type, field, clip) ::orb_utils::orb_audio::UiSound(#field, &Type::field, clip)
#define ORB_UI_SOUNDS(Type, ...) \
  inline const bool kOrbUiSounds_##Type = ::orb_utils::orb_audio::UiSoundTables::Declare<Type>(#Type, {__VA_ARGS__})

#pragma once
// Declarations a class puts beside itself so the container can build and bind it:
//   using Inject = di::Inject<IFoo, di::All<IBar>, di::Id<Camera, "GameCamera">, int>;
//   using Interfaces = di::Interfaces<IFoo, IBaz>;
//   void injectFields(di::FieldInjector& in) { in(_container); in(_camera, "GameCamera"); }
//   void onInjected();  // runs right after injection
// Constructor parameters follow the Inject list: a class type E arrives as std::shared_ptr<E>,
// a value type (number, enumeration, text, di::Value<T>) by value, di::All<E> as a vector of
// shared pointers, di::Opt<E> as a possibly empty pointer, di::Container as a reference.
#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>

namespace di {

template <class... Ts> struct Inject {};
template <class... Ts> struct Interfaces {};

// Joins interface lists: using Interfaces = di::JoinInterfaces<Base::Interfaces, IPopUp>;
namespace detail {
template <class A, class... B> struct Join;
template <class... A, class... B> struct Join<Interfaces<A...>, B...> { using type = Interfaces<A..., B...>; };
}  // namespace detail
template <class BaseList, class... More> using JoinInterfaces = typename detail::Join<BaseList, More...>::type;

// Compile-time text for identifiers in Inject lists: di::Id<Camera, "GameCamera">.
template <size_t N>
struct FixedString {
  char text[N]{};
  constexpr FixedString(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: implicit by design
  constexpr const char* c_str() const { return text; }
};

template <class T> struct All {};                    // every binding visible (own and parents')
template <class T> struct Opt {};                    // empty when nothing is bound
template <class T, FixedString Name> struct Id {};   // the binding with that identifier
template <class T> struct Value {};                  // a copy, from the arguments or a bound instance

class FieldInjector;

template <class T>
concept HasInject = requires { typename T::Inject; };
template <class T>
concept HasInterfaces = requires { typename T::Interfaces; };
template <class T>
concept HasFieldInjection = requires(T& t, FieldInjector& f) { t.injectFields(f); };
template <class T>
concept HasInjectedHook = requires(T& t) { t.onInjected(); };

template <class T>
concept ValueLike = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;

// Engine components (and other polymorphic objects the container meets without their static type)
// implement this to receive injection.
class IInjectable {
 public:
  virtual ~IInjectable() = default;
  virtual void injectFields(FieldInjector&) {}
  virtual void onInjected() {}
};

}  // namespace di

#pragma once
// A vector whose growth leaves new elements uninitialised: a frame's vertex or instance buffer is sized
// for what it may write, then filled in place, without clearing memory it overwrites anyway.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::render {

template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    std::construct_at(p, std::forward<A>(args)...);
  }
};

// For trivial element types only: anything else would be left unconstructed.
template <class T>
  requires std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>
using UninitializedVector = std::vector<T, UninitializedAllocator<T>>;

}  // namespace engine::render

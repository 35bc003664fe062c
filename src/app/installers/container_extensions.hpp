#pragma once
// Small helpers over the container, generic over the value and factory types.
#include <memory>

#include "di/container.hpp"
#include "di/scene_context.hpp"

namespace injection_util::extensions {

struct BindFactoryExtensions {
  // The factory interface for TValue made from P... (0 to 3 parameters), bound to TFactory, single.
  template <class TValue, class TFactory, class... P>
  static di::BindBuilder<TFactory> BindFactoryInterface(di::Container& c) {
    static_assert(sizeof...(P) <= 3, "a factory takes at most three parameters");
    auto binding = c.bind<di::IFactoryOf<TValue, P...>, TFactory>();
    binding.asSingle();
    return binding;
  }
};

struct BindDefaultValueWithFactoryExtension {
  // TContract as bound now becomes the default; from then on it is what the factory makes, or the
  // default when the factory makes none.
  template <class TContract>
  static void RebindValue(di::Container& c, std::shared_ptr<di::IFactoryOf<TContract>> factory) {
    std::shared_ptr<TContract> fallback = c.resolve<TContract>();
    c.rebind<TContract>()
        .fromMethod([factory = std::move(factory), fallback](di::Container&) -> std::shared_ptr<TContract> {
          std::shared_ptr<TContract> made = factory ? factory->create() : nullptr;
          return made ? made : fallback;
        })
        .asSingle();
  }
};

struct ContextExtensions {
  // Injects the decorator's scene objects with the container, then installs its installers and
  // late installers, in this order.
  static void Run(di::SceneDecoratorContext& context, di::Container& c) { context.run(c); }
};

}  // namespace injection_util::extensions

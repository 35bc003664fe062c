/*
 * Checks the helpers that bind factories and replacement objects into a container. The first tests
 * bind factories by their interface and let a factory override a value in a child container, with
 * the parent's value as the fallback. The last one fills the static substitute registry, binds
 * parts through it and empties it again, so its entries must be in place before the binding calls.
 */
#include <gtest/gtest.h>

#include "app/installers/container_extensions.hpp"

namespace {

using injection_util::extensions::BindDefaultValueWithFactoryExtension;
using injection_util::extensions::BindFactoryExtensions;

struct Setting {
  int value = 0;
};

class SettingFactory final : public di::IFactoryOf<Setting> {
 public:
  // With give at 0 there is no value and null is returned, which is the case that sends
  // RebindValue back to the former value.
  std::shared_ptr<Setting> create() override { return give ? std::make_shared<Setting>(Setting{give}) : nullptr; }
  int give = 0;
};

class ScaledFactory final : public di::IFactoryOf<Setting, int, int> {
 public:
  std::shared_ptr<Setting> create(int a, int b) override { return std::make_shared<Setting>(Setting{a * b}); }
};

TEST(ContainerExtensions, FactoryInterfaceIsBoundSingleToTheFactory) {
  di::Container c;
  BindFactoryExtensions::BindFactoryInterface<Setting, SettingFactory>(c);
  // The argument types belong to the contract, so this binding stands beside the one without
  // arguments and doesn't replace it.
  BindFactoryExtensions::BindFactoryInterface<Setting, ScaledFactory, int, int>(c);
  auto plain = c.resolve<di::IFactoryOf<Setting>>();
  EXPECT_NE(dynamic_cast<SettingFactory*>(plain.get()), nullptr);
  EXPECT_EQ(plain, c.resolve<di::IFactoryOf<Setting>>());
  EXPECT_EQ((c.resolve<di::IFactoryOf<Setting, int, int>>()->create(6, 7)->value), 42);
}

// The factory's value wins; none from the factory gives the value bound before, in a child too.
TEST(ContainerExtensions, RebindValueFallsBackToTheFormerValue) {
  for (int give : {0, 5}) {
    SCOPED_TRACE(give);
    di::Container parent;
    parent.bindInstance(std::make_shared<Setting>(Setting{1}));
    di::Container child(&parent);
    auto factory = std::make_shared<SettingFactory>();
    factory->give = give;
    BindDefaultValueWithFactoryExtension::RebindValue<Setting>(child, factory);
    // For give 0 the child shows the parent's 1; for give 5 it shows 5.
    EXPECT_EQ(child.resolve<Setting>()->value, give ? give : 1);
    EXPECT_EQ(child.resolve<Setting>(), child.resolve<Setting>());  // single
    EXPECT_EQ(parent.resolve<Setting>()->value, 1);
  }
}

}  // namespace

#include "app/installers/resource_substitute.hpp"

namespace {

using runtime::installers::ResourceSubstitute;

// The virtual destructor makes the type polymorphic, so a Wheel held as a Part can still be
// recognised by its run-time type.
struct Part {
  virtual ~Part() = default;
};
struct Wheel : Part {};
struct Door : Part {};

// Each object under its own type; a registered instance of that type takes its place.
TEST(ResourceSubstituteTest, InstancesAreBoundByRunTimeTypeOrReplaced) {
  auto wheel = std::make_shared<Wheel>();
  auto door = std::make_shared<Door>();
  auto spare = std::make_shared<Wheel>();
  ResourceSubstitute::AddSubstitute<Wheel>(spare);
  EXPECT_THROW(ResourceSubstitute::AddSubstitute<Wheel>(std::make_shared<Wheel>()), std::logic_error);
  di::Container c;
  ResourceSubstitute::BindFromSubstitutions<Part>(c, {wheel, door});
  EXPECT_EQ(c.resolve<Wheel>(), spare);
  EXPECT_EQ(c.resolve<Door>(), door);

  // Without an entry the given instance is bound; with one, the registered instance.
  di::Container plain;
  ResourceSubstitute::BindFromSubstitute<Door>(plain, door);
  ResourceSubstitute::BindFromSubstitute<Wheel>(plain, wheel);
  EXPECT_EQ(plain.resolve<Door>(), door);
  EXPECT_EQ(plain.resolve<Wheel>(), spare);
  // The registry is static and would carry the spare wheel into later tests of the same program.
  ResourceSubstitute::Clear();
  EXPECT_FALSE(ResourceSubstitute::RemoveSubstitute<Wheel>());
}

}  // namespace

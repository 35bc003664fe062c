// The installer's settings from data, and the eager form of the view binding.
#include "di/installer.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/json_value.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

TEST_F(SuiTest, InstallerReadsItsLayer) {
  struct Case {
    const char* json;
    bool ok;
    EWindowLayer layer;
  };
  // A missing member keeps the default, Local, and 1 is read as Project. A number with no matching
  // layer and a layer given by name are both refused with a LoadError, so a mistake in the data
  // does not quietly turn into the default.
  for (Case c : {Case{R"({"windowLayer": 1})", true, EWindowLayer::Project},
                 Case{R"({})", true, EWindowLayer::Local}, Case{R"({"windowLayer": 7})", false, EWindowLayer::Local},
                 Case{R"({"windowLayer": "Project"})", false, EWindowLayer::Local}}) {
    SCOPED_TRACE(c.json);
    auto installer = di::InstallerRegistry::instance().create("SimpleUiInstaller");
    JsonValue v{nlohmann::json::parse(c.json)};
    FieldReader r(&v, nullptr);
    if (!c.ok) {
      EXPECT_THROW(installer->read(r), LoadError);
      continue;
    }
    installer->read(r);
    EXPECT_EQ(static_cast<SimpleUiInstaller&>(*installer).windowLayer, c.layer);
  }
}

TEST_F(SuiTest, EagerViewBindingCallsOnSpawnedBeforeActivation) {
  // Filled by the callback with the object's active state at that very moment. This is how the
  // test can tell that the callback ran before the view was switched off.
  std::vector<std::string> seen;
  Transform* parent = &canvas->transform();
  auto& ctx = context([&seen, parent](di::Container& c) {
    UiBindExtensions::BindUiView<TestController<1>, TestView<1>>(
        c, "ui/test/View1", parent,
        [&seen](Object& o) { seen.push_back(o.name() + (o.activeSelf() ? " active" : " inactive")); }, false);
  });
  // Made when the container was built, without anyone asking.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "View1 active");  // before it was set inactive
  auto view = ctx.container().resolve<TestView<1>>();
  EXPECT_FALSE(view->object().activeSelf());
  EXPECT_EQ(view->transform().parent(), parent);
  // The controller must hold the same view that the container hands out, not a second one.
  EXPECT_EQ(ctx.container().resolve<TestController<1>>()->view(), view.get());
}

}  // namespace
}  // namespace sui_test

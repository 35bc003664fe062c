// Element paths of the active window, and the pointer filter of the canvas's ray caster.
#include "simple_ui/selectables/custom_button.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "simple_ui/ui_filter.hpp"
#include "simple_ui/ui_mapper.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::signals;

// Checks how a "window.element" text is split, how the mapper resolves it against the active
// window, and how the ray caster's id filter limits which objects a pointer can hit. The mapper
// tests open a window by a signal on the bus, after which its elements answer to their paths; a
// path into another window only logs a warning. The filter tests stack two boxes at the canvas
// centre and look at the ray cast hits, then at clicks sent through the event system.
TEST(PathTest, ParsesTwoNamesAroundADot) {
  struct Case {
    const char* text;
    bool ok;
    const char* window;
    const char* element;
  };
  // Empty pieces between dots are dropped and exactly two names must remain: "Menu..Play" leaves
  // two and passes, "a.b.c" leaves three and "Menu." one, so both are refused.
  const Case cases[] = {{"Menu.Play", true, "Menu", "Play"}, {".Menu.Play.", true, "Menu", "Play"},
                        {"Menu..Play", true, "Menu", "Play"}, {"MenuPlay", false, "", ""},
                        {"a.b.c", false, "", ""},            {"", false, "", ""},
                        {"Menu.", false, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.ok) {
      try {
        Path p(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), std::string("[Path] Path to element not correct: ") + c.text);
      }
      continue;
    }
    Path p(c.text);
    EXPECT_EQ(p.Window, c.window);
    EXPECT_EQ(p.Element, c.element);
  }
}

using W1 = TestWindow<1>;
using W2 = TestWindow<2>;

class MapperTest : public SuiTest {
 protected:
  void SetUp() override {
    SuiTest::SetUp();
    Transform* parent = &canvas->transform();
    // the window layer's installer binds the mapper
    auto& ctx = context([parent](di::Container& c) { installTwoWindowLayer(c, parent); });
    bus = ctx.container().resolve<di::SignalBus>();
    mapper = ctx.container().resolve<UiMapperManager>();
    view1 = ctx.container().resolve<TestView<1>>().get();
  }
  std::shared_ptr<di::SignalBus> bus;
  std::shared_ptr<UiMapperManager> mapper;
  TestView<1>* view1 = nullptr;
};

TEST_F(MapperTest, PathsReachElementsOfTheActiveWindowOnly) {
  SignalExtensions::OpenWindow<W1>(*bus, EWindowLayer::Local);
  auto* ok = view1->object().transform().find("Ok")->object().getComponent<TestElement>();
  EXPECT_EQ(mapper->GetElementId("W1.Ok"), ok->object().instanceId());
  mapper->Highlight("W1.Ok");
  mapper->Reset("W1.Ok");
  EXPECT_EQ(ok->highlights, 1);
  EXPECT_EQ(ok->resets, 1);
  // Capture starts after the calls that succeed; the two warnings counted below come one each from
  // GetElementId and Highlight.
  LogCapture log;
  EXPECT_EQ(mapper->GetElementId("W2.Ok"), UiMapperManager::NO_ELEMENT_ID);
  mapper->Highlight("W2.Ok");
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.contains("'W2' is not the active window"));
  EXPECT_EQ(ok->highlights, 1);
  // Inside the active window an unknown element is an error, unlike a path to another window,
  // which gives NO_ELEMENT_ID and a warning.
  EXPECT_THROW(mapper->GetElementId("W1.Missing"), std::out_of_range);
  EXPECT_THROW(mapper->GetElementId("W1"), std::invalid_argument);
}

TEST_F(MapperTest, NoActiveWindowYetWarns) {
  LogCapture log;
  EXPECT_EQ(mapper->GetElementId("W1.Ok"), UiMapperManager::NO_ELEMENT_ID);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "[UiMapperManager]"));
}

TEST_F(MapperTest, TwoElementsOfTheSameNameAreRefused) {
  TestElement a, b;
  a.elementName = b.elementName = "Same";
  // Paths find an element by its name within the window, so two called "Same" could not be told
  // apart.
  EXPECT_THROW(WindowData("W", std::vector<IUiElement*>{&a, &b}), std::invalid_argument);
}

class FilterTest : public SuiTest {
 protected:
  void SetUp() override {
    SuiTest::SetUp();
    caster = &canvas->addComponent<CustomGraphicRaycaster>();
    a = box("A", canvas, {0, 0}, {400, 400});
    b = box("B", canvas, {0, 0}, {200, 200});  // over A at the centre
  }
  std::vector<Object*> hitsAtCentre() {
    PointerEventData data;
    // At canvas scale 0.5, A covers screen x 170 to 370 and B 220 to 320, so this point is inside
    // both.
    data.position = Vec2(270, 480);
    std::vector<RaycastResult> results;
    events->raycastAll(data, results);
    std::vector<Object*> out;
    for (auto& r : results) out.push_back(r.object);
    return out;
  }
  CustomGraphicRaycaster* caster = nullptr;
  Object *a = nullptr, *b = nullptr;
};

TEST_F(FilterTest, BlockAllAndIdFilter) {
  struct Case {
    const char* name;
    bool blockAll;
    std::vector<Object*> filter;
    std::vector<Object*> expected;
  };
  const Case cases[] = {{"empty filter lets all through", false, {}, {b, a}},
                        {"one id lets only that object through", false, {a}, {a}},
                        {"block all wins over the filter", true, {a}, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetFilter adds to the ids already held, so each case has to start by dropping those of the
    // one before.
    caster->DropFilter();
    caster->SetBlockAll(c.blockAll);
    std::vector<int> ids;
    for (Object* o : c.filter) ids.push_back(o->instanceId());
    // The empty deleter keeps the shared pointer from deleting a component that belongs to the
    // canvas.
    UiFilterManager(std::shared_ptr<IUiFilter>(caster, [](IUiFilter*) {})).SetFilter(ids);
    EXPECT_EQ(hitsAtCentre(), c.expected);
  }
  // Ids add up until dropped.
  caster->SetBlockAll(false);
  caster->DropFilter();
  caster->SetFilter({a->instanceId()});
  caster->SetFilter({b->instanceId()});
  EXPECT_EQ(hitsAtCentre(), (std::vector<Object*>{b, a}));
  caster->DropFilter();
  EXPECT_TRUE(caster->Filter().empty());
}

TEST_F(FilterTest, FilteredPointerNeverReachesTheButton) {
  auto& button = b->addComponent<simple_ui::selectables::CustomButton>();
  int clicks = 0;
  button.onClick().addListener([&] { ++clicks; });
  // A tap is a press and a release at one point, which is what makes it a click; the last part of
  // the test releases elsewhere.
  auto tap = [&] {
    events->processPointer(0, {270, 480}, true, false);
    events->processPointer(0, {270, 480}, false, true);
  };
  tap();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->currentSelectedGameObject(), b);
  caster->SetFilter({a->instanceId()});  // only the panel behind may take the pointer
  tap();
  EXPECT_EQ(clicks, 1);
  caster->DropFilter();
  // Released away from the button: no click.
  events->processPointer(0, {270, 480}, true, false);
  // (20, 20) is outside B, which spans x 220 to 320, so the press at the centre does not become a
  // click.
  events->processPointer(0, {20, 20}, false, true);
  EXPECT_EQ(clicks, 1);
  tap();
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace sui_test

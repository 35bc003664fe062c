// Controllers' state history and the views they show, hide and order.
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

// Drives one test controller through pushed and undone states and compares the show, hide and
// focus calls written to a shared journal. SetUp builds four siblings, then an inactive view with
// one active and one inactive element, so the view starts hidden as the last child of the canvas.
// A state takes effect in two steps, order first and then the state itself, and the apply and back
// helpers run both after pushing or dropping a state. Clearing the journal between steps keeps a
// comparison to the calls of one step.
class ControllerTest : public SuiTest {
 protected:
  void SetUp() override {
    SuiTest::SetUp();
    for (int i = 0; i < 4; ++i) box(tagged("Sibling", i), canvas, {0, 0}, {10, 10});
    Object* o = Object::createWith<RectTransform>("View", &canvas->transform());
    view = &o->addComponent<TestView<1>>();
    Object* shown = Object::createWith<RectTransform>("Shown", &o->transform());
    shown->addComponent<TestElement>().elementName = "Shown";
    Object* hidden = Object::createWith<RectTransform>("Hidden", &o->transform());
    hidden->addComponent<TestElement>().elementName = "Hidden";
    hidden->setActive(false);
    o->setActive(false);
    controller.setView(view);
    journal().clear();
  }
  void apply(bool active, bool focus, int order = 0) {
    controller.SetState(UiControllerState(active, focus, order));
    controller.ProcessStateOrder();
    controller.ProcessState();
  }
  void back() {
    controller.Back();
    controller.ProcessStateOrder();
    controller.ProcessState();
  }
  TestView<1>* view = nullptr;
  TestController<1> controller;
};

TEST_F(ControllerTest, StatesCallShowHideAndFocusInOrder) {
  EXPECT_FALSE(controller.IsActive());
  EXPECT_FALSE(controller.InFocus());
  apply(true, true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"V1 show", "C1 show", "C1 focus"}));
  EXPECT_TRUE(view->IsShow());
  journal().clear();
  apply(true, false);  // covered by a pop-up: no re-show
  EXPECT_EQ(journal(), (std::vector<std::string>{"C1 unfocus"}));
  journal().clear();
  // Focus was already lost in the step before, so hiding adds no unfocus entry here.
  apply(false, false);
  EXPECT_EQ(journal(), (std::vector<std::string>{"V1 hide", "C1 hide"}));
  EXPECT_FALSE(view->object().activeSelf());
}

TEST_F(ControllerTest, BackUndoesTheLastStateAndEndsAtTheDefault) {
  apply(true, true);
  apply(false, false);
  journal().clear();
  back();  // the cover goes away
  EXPECT_EQ(journal(), (std::vector<std::string>{"V1 show", "C1 show", "C1 focus"}));
  EXPECT_EQ(controller.HistorySize(), 1u);
  journal().clear();
  back();  // closed: the default state, history empty
  // Focus was still held this time, so the default state takes it away as well, after the hide
  // calls.
  EXPECT_EQ(journal(), (std::vector<std::string>{"V1 hide", "C1 hide", "C1 unfocus"}));
  EXPECT_EQ(controller.HistorySize(), 0u);
  journal().clear();
  back();  // an empty history is not an error
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(controller.IsActive());
}

TEST_F(ControllerTest, ProcessingBeforeAnyStateIsAnError) {
  // This controller has had no SetState, so both processing steps throw instead of falling back to
  // a default.
  TestController<2> fresh;
  EXPECT_THROW(fresh.ProcessState(), std::logic_error);
  EXPECT_THROW(fresh.ProcessStateOrder(), std::logic_error);
}

TEST_F(ControllerTest, OrderPutsIndexZeroLastAndSkipsParentlessViews) {
  struct Case {
    int order;
    int expectedSibling;
  };
  // Five children: the view and four siblings.
  for (Case c : {Case{0, 4}, Case{1, 3}, Case{4, 0}, Case{9, 0}, Case{-3, 4}}) {
    // The index counts back from the last child and is held within range: order 1 gives 4 - 1 = 3,
    // order 9 would give -5 and becomes 0, order -3 would give 7 and becomes 4.
    apply(true, true, c.order);
    EXPECT_EQ(view->transform().siblingIndex(), c.expectedSibling) << "order " << c.order;
  }
  Object* loose = Object::createWith<RectTransform>("Loose");
  auto& lonely = loose->addComponent<TestView<2>>();
  lonely.SetOrder(0);  // no parent: nothing happens
  EXPECT_EQ(loose->transform().parent(), nullptr);
}

TEST_F(ControllerTest, ElementsUnderInactiveObjectsAreSkipped) {
  apply(true, true);
  auto elements = controller.GetUiElements();
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0]->Name(), "Shown");
  EXPECT_EQ(elements[0]->Id(), view->transform().child(0)->object().instanceId());
}

}  // namespace
}  // namespace sui_test

// The selectable mapper: the last control of each window comes back when the window regains focus.
#include "simple_ui/selectables/custom_selectable.hpp"
#include "simple_ui/selectables/selectable_mapper.hpp"
#include "simple_ui/signals/signal_extensions.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "sui_fixture.hpp"

namespace sui_test {
namespace {

using namespace simple_ui::selectables;
using namespace simple_ui::signals;
using W1 = TestWindow<1>;
using W2 = TestWindow<2>;

class SelectableMapperTest : public SuiTest {
 protected:
  void SetUp() override {
    SuiTest::SetUp();
    Transform* parent = &canvas->transform();
    ctx = &context([parent](di::Container& c) { installTwoWindowLayer(c, parent); });
    bus = ctx->container().resolve<di::SignalBus>();
    mapper = ctx->container().resolve<UiSelectableMapperManager>();
    a = &box("A", canvas, {0, 0}, {100, 100})->addComponent<CustomSelectable>();
    b = &box("B", canvas, {0, 200}, {100, 100})->addComponent<CustomSelectable>();
  }
  Object* selected() const { return events->currentSelectedGameObject(); }

  di::Context* ctx = nullptr;
  std::shared_ptr<di::SignalBus> bus;
  std::shared_ptr<UiSelectableMapperManager> mapper;
  CustomSelectable *a = nullptr, *b = nullptr;
};

TEST_F(SelectableMapperTest, FocusReturnsToTheLastControlOrTheDefault) {
  mapper->Register<W1>(a);
  SignalExtensions::OpenWindow<W1>(*bus, EWindowLayer::Local);
  EXPECT_EQ(selected(), &a->object());  // the default on first focus
  events->setSelectedGameObject(&b->object());  // the player moves on
  EXPECT_EQ(mapper->Get("W1"), b);
  SignalExtensions::OpenWindow<W2>(*bus, EWindowLayer::Local);
  events->setSelectedGameObject(nullptr);
  SignalExtensions::BackWindow(*bus, EWindowLayer::Local);
  EXPECT_EQ(selected(), &b->object());  // the last one comes back
  b->object().destroy();
  engine_->runFrame();
  EXPECT_EQ(mapper->Get("W1"), a);  // gone: the default is stored back
  a->setInteractable(false);
  EXPECT_EQ(mapper->Get("W1"), nullptr);  // the default is unusable too: nothing to select
  EXPECT_EQ(mapper->Get("Unknown"), nullptr);
}

TEST_F(SelectableMapperTest, RegistrationErrors) {
  mapper->Register("W1", a);
  EXPECT_THROW(mapper->Register("W1", b), std::invalid_argument);
  try {
    mapper->ChangeCurrent("W9", b);
    ADD_FAILURE() << "accepted an unknown window";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "The Window(W9) must be registered first");
  }
  mapper->Unregister("W1");
  EXPECT_EQ(mapper->Get("W1"), nullptr);
  mapper->Register("W1", b);  // free again
  EXPECT_EQ(mapper->Get("W1"), b);
}

TEST_F(SelectableMapperTest, SelectionsOutsideARegisteredWindowAreNotRecorded) {
  mapper->Register<W1>(a);
  SignalExtensions::OpenWindow<W2>(*bus, EWindowLayer::Local);  // W2 is not registered
  events->setSelectedGameObject(&b->object());
  EXPECT_EQ(mapper->Get("W1"), a);
  ctx->dispose();  // the mapper stops listening with its container
  events->setSelectedGameObject(&a->object());
  EXPECT_EQ(mapper->Get("W1"), a);
}

}  // namespace
}  // namespace sui_test

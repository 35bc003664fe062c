#pragma once
// A headless engine at 540 × 960 with an overlay canvas and an event system, plus the test views,
// elements, controllers and windows the window-framework tests share.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "di/context.hpp"
#include "di/engine_hooks.hpp"
#include "di/signal_bus.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/ui.hpp"
#include "simple_ui/abstracts/ui_controller.hpp"
#include "simple_ui/abstracts/window.hpp"
#include "simple_ui/register.hpp"
#include "simple_ui/simple_ui_installer.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "tween/tween.hpp"

namespace sui_test {

using namespace engine;
using namespace engine::ui;
using namespace simple_ui;
using namespace simple_ui::abstracts;

// "C1 show": a prefix letter, a number and an optional word (built by appending, which keeps GCC 12 quiet).
inline std::string tagged(const char* prefix, int n, const char* what = nullptr) {
  std::string s(prefix);
  s += std::to_string(n);
  if (what) {
    s += ' ';
    s += what;
  }
  return s;
}

// What controllers and views did, in order.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Called with each journal line of a controller ("C1 show"), after it is written.
inline std::function<void(const std::string&)>& controllerHook() {
  static std::function<void(const std::string&)> h;
  return h;
}

class TestElement : public UiElementView {
 public:
  std::string elementName;
  int highlights = 0, resets = 0;
  const std::string& Name() const override { return elementName; }
  void Highlight() override { ++highlights; }
  void Reset() override { ++resets; }
};

template <int N>
class TestView : public UiView {
 protected:
  void OnShow() override { journal().push_back(tagged("V", N, "show")); }
  void OnHide() override { journal().push_back(tagged("V", N, "hide")); }
};

template <int N>
class TestController : public UiController<TestView<N>>, public ICheckWindowBack {
 public:
  bool allowBack = true;
  bool HasBack() override { return allowBack; }
  TestView<N>* view() const { return this->View; }
  void setView(TestView<N>* v) { this->View = v; }

 protected:
  void OnShow() override { log("show"); }
  void OnHide() override { log("hide"); }
  void OnHasFocus(bool f) override { log(f ? "focus" : "unfocus"); }

 private:
  void log(const char* what) {
    journal().push_back(tagged("C", N, what));
    if (auto hook = controllerHook()) hook(journal().back());
  }
};

// Window N holds controller N; markers make it a pop-up, keep it visible or refuse back.
template <int N, class... Markers>
class TestWindow : public WindowBase, public Markers... {
 public:
  const std::string& Name() const override { return _name; }
  std::shared_ptr<IUiController> controller;

 protected:
  void AddControllers() override { AddController<TestController<N>>(controller); }

 private:
  std::string _name = tagged("W", N);
};

inline void registerTestTypes() {
  auto& reg = ComponentRegistry::instance();
  if (reg.find("SuiTestElement")) return;
  reg.add<TestElement>("SuiTestElement", [](TestElement& e, const FieldReader& r) { r("elementName", e.elementName); });
  reg.add<TestView<1>>("SuiTestView1");
  reg.add<TestView<2>>("SuiTestView2");
  reg.add<TestView<3>>("SuiTestView3");
  reg.add<TestView<4>>("SuiTestView4");
  reg.add<TestView<5>>("SuiTestView5");
  reg.add<TestView<6>>("SuiTestView6");
}

class SuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    controllerHook() = nullptr;
    registerSimpleUiTypes();
    registerTestTypes();
    EngineConfig cfg;
    cfg.seed = 11;
    cfg.assets = BULWARK_TEST_ASSETS;
    cfg.width = 540;
    cfg.height = 960;
    engine_ = std::make_unique<Engine>(cfg);
    di::registerDiTypes();
    tween::install();
    canvas = Object::createWith<RectTransform>("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<CanvasScaler>();
    canvas->getComponent<Canvas>()->refreshLayout();
    Object* es = Object::create("EventSystem");
    events = &es->addComponent<EventSystem>();
  }
  void TearDown() override {
    while (!contexts_.empty()) contexts_.pop_back();  // scene contexts before their parents
    engine_.reset();
  }

  static RectTransform& rt(Object* o) { return *rectOf(*o); }
  Object* box(const std::string& name, Object* parent, Vec2 pos, Vec2 size) {
    Object* o = Object::createWith<RectTransform>(name, &parent->transform());
    rt(o).setSizeDelta(size);
    rt(o).setAnchoredPosition(pos);
    o->addComponent<Image>();
    return o;
  }

  // A started context; contexts end before the engine does.
  di::Context& context(std::function<void(di::Container&)> install, di::Context* parent = nullptr) {
    contexts_.push_back(std::make_unique<di::Context>(parent ? &parent->container() : nullptr));
    auto& ctx = *contexts_.back();
    ctx.addInstaller(std::move(install));
    ctx.run();
    return ctx;
  }

  std::unique_ptr<Engine> engine_;
  std::vector<std::unique_ptr<di::Context>> contexts_;
  Object* canvas = nullptr;
  EventSystem* events = nullptr;
};

// A Local layer (signal bus, installer) with the windows TestWindow<1> and <2> and their views under `parent`.
inline void installTwoWindowLayer(di::Container& c, Transform* parent) {
  di::installSignalBus(c);
  SimpleUiInstaller(EWindowLayer::Local).install(c);
  UiBindExtensions::BindUiView<TestController<1>, TestView<1>>(c, "ui/test/View1", parent, false);
  UiBindExtensions::BindUiView<TestController<2>, TestView<2>>(c, "ui/test/View2", parent, false);
  c.bindInterfacesAndSelfTo<TestWindow<1>>().asSingle();
  c.bindInterfacesAndSelfTo<TestWindow<2>>().asSingle();
}

}  // namespace sui_test

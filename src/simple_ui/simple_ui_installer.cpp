/*
 * Binds what one window layer needs and declares its signals. The layer read from the file is
 * handed to the mappers, the controller and the signal declarations, so they share one identifier
 * on the bus. Execution orders make the listeners initialise before the controller.
 */
#include "simple_ui/simple_ui_installer.hpp"

#include "engine/core/field_reader.hpp"
#include "simple_ui/selectables/selectable_mapper.hpp"
#include "simple_ui/signals/window_signals.hpp"
#include "simple_ui/ui_mapper.hpp"
#include "simple_ui/ui_bind_extensions.hpp"
#include "simple_ui/windows_controller.hpp"

namespace simple_ui {

void SimpleUiInstaller::read(const engine::FieldReader& r) {
  r("windowLayer", windowLayer);
  // The value is checked as a number, since an enum variable can hold one that matches no
  // enumerator: 0 to 2 pass, while 3 or -1 is reported as a failure.
  int layer = static_cast<int>(windowLayer);
  if (layer < 0 || layer > 2) r.fail("windowLayer", "unknown window layer " + std::to_string(layer));
}

void SimpleUiInstaller::install(di::Container& c) {
  // Subscribed before any game initializer (order 0) can open a window.
  c.bindInterfacesAndSelfTo<selectables::UiSelectableMapperManager>()
      .asSingle()
      .nonLazy()
      .withArguments(windowLayer)
      .withExecutionOrder(-1001);
  // One step after the mappers at -1001, so their subscriptions exist before the controller
  // initialises and may fire a signal.
  c.bindInterfacesAndSelfTo<WindowsController>().asSingle().nonLazy().withArguments(windowLayer).withExecutionOrder(
      -1000);
  // One shared instance: the selectable mapper reads the current window's name from it. It takes
  // no layer argument.
  c.bindInterfacesAndSelfTo<WindowState>().asSingle();
  // Element look-up of the layer's active window, as the controller-binding alternative has it.
  c.bindInterfacesAndSelfTo<UiMapperManager>().asSingle().nonLazy().withArguments(windowLayer).withExecutionOrder(-1001);
  UiBindExtensions::BindUiSignals(c, windowLayer);
}

namespace UiBindExtensions {
void BindUiSignals(di::Container& container, EWindowLayer windowLayer) {
  using namespace signals;
  // Requests need someone to carry them out, so a subscriber is required; the three notices below
  // may go unheard.
  di::declareSignal<SignalOpenWindow>(container, windowLayer).requireSubscriber();
  di::declareSignal<SignalOpenRootWindow>(container, windowLayer).requireSubscriber();
  di::declareSignal<SignalBackWindow>(container, windowLayer).requireSubscriber();
  di::declareSignal<SignalActiveWindow>(container, windowLayer).optionalSubscriber();
  di::declareSignal<SignalFocusWindow>(container, windowLayer).optionalSubscriber();
  di::declareSignal<SignalCloseWindow>(container, windowLayer).optionalSubscriber();
}
}  // namespace UiBindExtensions

}  // namespace simple_ui

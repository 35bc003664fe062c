#include "game/screens/register_screen_types.hpp"

#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/screens/black_screen/black_screen.hpp"
#include "game/screens/consent/consent.hpp"
#include "game/screens/focus/focus.hpp"
#include "simple_ui/selectables/custom_button.hpp"

namespace runtime::game::ui {

using namespace windows;

void registerScreenTypes() {
  auto& reg = engine::ComponentRegistry::instance();
  if (reg.find("BlackScreenView")) return;
  reg.add<BlackScreenView>("BlackScreenView",
                           [](BlackScreenView& v, const engine::FieldReader& r) { r.readComponent("image", v.image); });
  reg.add<ConsentPopUpTarget>("ConsentPopUpTarget", [](ConsentPopUpTarget& v, const engine::FieldReader& r) {
    r.readComponent("Title", v.Title);
    r.readComponent("Yes", v.Yes);
    r.readComponent("No", v.No);
    r.readComponent("canvasGroup", v.canvasGroup);
    r.readObject("blockMouse", v.blockMouse);
  });
  reg.add<FocusView>("FocusView", [](FocusView& v, const engine::FieldReader& r) {
    r.readComponent("canvas", v.canvas);
    r.readComponent("image", v.image);
  });
}

}  // namespace runtime::game::ui

#pragma once

namespace runtime::game::ui {
// Registers the screens' views with the component registry (once; later calls do nothing).
void registerScreenTypes();
}  // namespace runtime::game::ui

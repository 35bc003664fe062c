#pragma once
namespace engine::ui {
// Registers the UI components, their operations and the "rect" transform kind (idempotent).
void registerUiTypes();
}  // namespace engine::ui

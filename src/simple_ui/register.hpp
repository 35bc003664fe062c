#pragma once
namespace simple_ui {
// Registers the framework's components, their operations and SimpleUiInstaller (idempotent).
void registerSimpleUiTypes();
}  // namespace simple_ui

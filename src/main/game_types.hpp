#pragma once
namespace bulwark {
// Registers every layer's components, assets and installers with the engine's registry (idempotent).
// Call after the engine exists: some layers hook it.
void registerGameTypes();
}  // namespace bulwark

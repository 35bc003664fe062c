#pragma once

namespace ecs {

// Registers the views, ScreenVariables, the template catalogue asset, the EcsInstaller and this
// library's systems in the system table (idempotent).
void registerEcsTypes();

}  // namespace ecs

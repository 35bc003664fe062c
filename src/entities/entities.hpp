#pragma once

// The entity-component-system framework: world, entity handles, pools, filters, systems group.
#include "entities/component_registry.hpp"
#include "entities/entity.hpp"
#include "entities/filter.hpp"
#include "entities/systems.hpp"
#include "entities/world.hpp"

#pragma once

namespace database {

// Registers the catalogue assets' readers (idempotent).
void registerDataTypes();

}  // namespace database

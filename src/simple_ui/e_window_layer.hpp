#pragma once
// The window layer a container owns; the identifier of every window signal.
#include <cstdint>

namespace simple_ui {

enum class EWindowLayer : int32_t { Local = 0, Project = 1, Cheat = 2 };

}  // namespace simple_ui

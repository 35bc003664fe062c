#pragma once
#include "support/headless_engine_test.hpp"

// The reactive dispatcher registers itself on first use.
class RxTest : public HeadlessEngineTest {};

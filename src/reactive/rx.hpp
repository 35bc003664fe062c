#pragma once
// The reactive library in one include.
#include "reactive/disposable.hpp"
#include "reactive/dispatcher.hpp"
#include "reactive/observable.hpp"
#include "reactive/routine.hpp"
#include "reactive/subject.hpp"
#include "reactive/timers.hpp"

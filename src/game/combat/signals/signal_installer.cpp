/*
 * Declares every signal of the installer's tuple in the container, using a fold over its types.
 */
#include "game/combat/signals/signal_installer.hpp"

#include <utility>

#include "di/signal_bus.hpp"

namespace signals {

namespace {

template <class... S>
void declareAll(di::Container& c, std::tuple<S...>*) {
  (di::declareSignal<S>(c), ...);
}

}  // namespace

// The null pointer only carries the tuple type for deduction and is never dereferenced.
void SignalInstaller::install(di::Container& c) { declareAll(c, static_cast<Declared*>(nullptr)); }

}  // namespace signals

/*
 * Takes systems through inject, init, run and destroy in order of addition. `_all` owns the
 * systems, while `_run` holds bare pointers to those with a run step, so both are emptied
 * together. `_initialised` and `_destroyed` decide which calls are refused.
 */
#include "entities/systems.hpp"

#include <stdexcept>

namespace entities {

Systems& Systems::add(std::shared_ptr<ISystem> system) {
    if (!system) throw std::invalid_argument("[Systems] Can't add a null system");
    if (_destroyed) throw std::logic_error("[Systems] Can't add a system to a destroyed group");
    if (_initialised) system->inject(_world);  // late additions still get their filters
    if (auto* run = dynamic_cast<IRunSystem*>(system.get())) _run.push_back(run);
    _all.push_back(std::move(system));
    return *this;
}

void Systems::init() {
    if (_destroyed) throw std::logic_error("[Systems] Can't initialise a destroyed group");
    if (_initialised) throw std::logic_error("[Systems] The group is already initialised");
    for (const auto& s : _all) s->inject(_world);
    // Set before the init steps, so a system added by one of them is injected by add() and then
    // reached by this loop, which re-reads the size.
    _initialised = true;
    for (size_t i = 0; i < _all.size(); ++i)
        if (auto* init = dynamic_cast<IInitSystem*>(_all[i].get())) init->init();
}

void Systems::run() {
    if (!_initialised) throw std::logic_error("[Systems] Run before the group is initialised");
    for (size_t i = 0; i < _run.size(); ++i) _run[i]->run();
}

void Systems::destroy() {
    if (_destroyed) return;
    // Set first, so a destroy step can't add to `_all` while the loop walks it.
    _destroyed = true;
    if (_initialised)
        for (const auto& s : _all)
            if (auto* d = dynamic_cast<IDestroySystem*>(s.get())) d->destroy();
    _run.clear();
    _all.clear();
}

}  // namespace entities

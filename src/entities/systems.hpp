#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entities/world.hpp"

namespace entities {

// A system implements any of the step interfaces below. Before the group initialises, every
// system gets `inject(world)`, where it takes its world and creates its filters.
class ISystem {
public:
    virtual ~ISystem() = default;
    virtual void inject(World& world) { (void)world; }
};

class IInitSystem : public virtual ISystem {
public:
    virtual void init() = 0;
};

class IRunSystem : public virtual ISystem {
public:
    virtual void run() = 0;
};

class IDestroySystem : public virtual ISystem {
public:
    virtual void destroy() = 0;
};

// Deletes one component type from every entity that has it, each time it runs.
template <class T>
class OneFrameSystem final : public IRunSystem {
public:
    void inject(World& world) override { _world = &world; }
    void run() override { _world->deleteAll<T>(); }

private:
    World* _world = nullptr;
};

// An ordered group of systems over one world. A system may be added more than once; it then
// takes part once per addition.
class Systems {
public:
    explicit Systems(World& world) : _world(world) {}
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    World& world() const { return _world; }

    Systems& add(std::shared_ptr<ISystem> system);
    // Appends, at the current end of the group, a system deleting T from every entity.
    template <class T>
    Systems& oneFrame() {
        return add(std::make_shared<OneFrameSystem<T>>());
    }

    // Injects every system, then calls every init step, in order of addition.
    void init();
    // Calls every run step in order of addition. An exception ends this run and propagates.
    void run();
    // Calls every destroy step in order of addition (if the group was initialised) and empties the group.
    void destroy();

    bool initialised() const { return _initialised; }
    size_t size() const { return _all.size(); }
    const std::vector<std::shared_ptr<ISystem>>& all() const { return _all; }

private:
    World& _world;
    std::vector<std::shared_ptr<ISystem>> _all;
    std::vector<IRunSystem*> _run;
    bool _initialised = false;
    bool _destroyed = false;
};

}  // namespace entities

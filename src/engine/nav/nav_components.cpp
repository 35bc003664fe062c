/*
 * Links navigation components to the engine. Waking a floor, ramp or link creates the navigation
 * system if the current engine has none yet, and a link turns its local ends into world points on
 * request. The registration function gives the component registry the fields that scene data may
 * fill in and the agent operations that can be reached by name.
 */
#include "engine/nav/nav_components.hpp"

#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_system.hpp"

namespace engine::nav {

// Waking makes sure the navigation system listens before the scene reports it has loaded.
void NavFloor::awake() { NavSystem::get(); }
void NavRamp::awake() { NavSystem::get(); }
void NavLink::awake() { NavSystem::get(); }

// Worked out from the transform at each call, while the mesh keeps the ends it was built with
// until the next rebuild.
Vec3 NavLink::worldStart() const { return transform().transformPoint(start); }
Vec3 NavLink::worldEnd() const { return transform().transformPoint(end); }

void registerNavTypes() {
  auto& reg = ComponentRegistry::instance();
  // Floors and ramps are boxes: a centre and a size.
  auto readBox = [](auto& c, const FieldReader& r) {
    r("center", c.center);
    r("size", c.size);
  };
  reg.add<NavFloor>("NavFloor", readBox);
  reg.add<NavRamp>("NavRamp", readBox);
  reg.add<NavLink>("NavLink", [](NavLink& c, const FieldReader& r) {
    r("start", c.start);
    r("end", c.end);
    r("bidirectional", c.bidirectional);
    r("width", c.width);
    r("area", c.area);
  });
  reg.add<NavAgent>("NavAgent", [](NavAgent& a, const FieldReader& r) {
    r("speed", a.speed);
    r("angularSpeed", a.angularSpeed);
    r("acceleration", a.acceleration);
    r("stoppingDistance", a.stoppingDistance);
    r("baseOffset", a.baseOffset);
    r("autoTraverseOffMeshLink", a.autoTraverseOffMeshLink);
    r("autoBraking", a.autoBraking);
    r("updatePosition", a.updatePosition);
    r("updateRotation", a.updateRotation);
    // Starts from the agent's present state, so setIsStopped gets that state back if the reader
    // leaves the local untouched.
    bool stopped = a.isStopped();
    r("isStopped", stopped);
    a.setIsStopped(stopped);
  });
  reg.op<NavAgent>("completeOffMeshLink", &NavAgent::completeOffMeshLink);
  reg.op<NavAgent>("resetPath", &NavAgent::resetPath);
  reg.op<NavAgent>("setIsStopped", &NavAgent::setIsStopped);
}

}  // namespace engine::nav

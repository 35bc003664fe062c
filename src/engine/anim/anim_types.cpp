/*
 * Registers clips and controllers as asset kinds and the animator as a component, each with the
 * function that fills it from file fields.
 */
#include "engine/anim/animator.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"

namespace engine::anim {

void registerAnimTypes() {
  auto& reg = ComponentRegistry::instance();
  reg.addAsset<AnimationClip>("AnimationClip", [](AnimationClip& c, const FieldReader& r) { readClip(c, r); });
  reg.addAsset<AnimatorController>("AnimatorController",
                                   [](AnimatorController& c, const FieldReader& r) { readController(c, r); });
  reg.add<Animator>("Animator", [](Animator& a, const FieldReader& r) {
    std::shared_ptr<AnimatorController> controller;
    r.readAsset("controller", controller);
    // setController also builds the parameter values, so the controller is not assigned directly.
    if (controller) a.setController(std::move(controller));
    r("speed", a.speed);
  });
}

}  // namespace engine::anim

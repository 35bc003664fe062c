/*
 * Supplies the scene's look as plain data and registers how components are read from scene files.
 * The renderer asks for the sun and the settings each frame, while the registered readers run as
 * components are loaded. Bad shape or light names are reported through the field reader.
 */
#include "engine/render/scene/mesh_renderer.hpp"

#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/scene/scene_walk_cache.hpp"

namespace engine::render {

namespace {
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// The product includes alpha, so a material alpha of 0.5 and an own alpha of 0.5 give 0.25.
Color MeshRenderer::effectiveColor() const { return material ? mul(material->color, color) : color; }

Color MeshRenderer::effectiveEmission() const { return material ? material->emission : Color::black(); }

// Takes the first match in scene walk order, so further directional lights have no effect on the
// frame.
Light* Light::sun() {
  static auto* lights = new SceneWalkCache<Light>;  // never destroyed: asked for by engines held in statics
  for (auto* l : lights->get())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

// A null scene or one without a "render" section gets the struct's defaults.
RenderSettings RenderSettings::fromScene(const Scene* scene) {
  RenderSettings s;
  if (!scene || !scene->hasSetting("render")) return s;
  FieldReader r = scene->setting("render");
  r("ambient", s.ambient);
  r("fog", s.fog);
  r("fogColor", s.fogColor);
  r("fogStart", s.fogStart);
  r("fogEnd", s.fogEnd);
  return s;
}

// Matching is exact and case-sensitive: "cube" and "box" both give Box, while "Box" throws.
Shape parseShape(const std::string& name) {
  static const std::pair<const char*, Shape> names[] = {{"box", Shape::Box},           {"cube", Shape::Box},
                                                        {"sphere", Shape::Sphere},     {"capsule", Shape::Capsule},
                                                        {"cylinder", Shape::Cylinder}, {"cone", Shape::Cone},
                                                        {"plane", Shape::Plane}};
  for (auto& [n, s] : names)
    if (name == n) return s;
  throw std::invalid_argument("unknown shape '" + name + "'");
}

void registerRenderTypes() {
  auto& reg = ComponentRegistry::instance();
  reg.add<MeshRenderer>("MeshRenderer", [](MeshRenderer& m, const FieldReader& r) {
    std::string shape;
    r("shape", shape);
    // An empty name leaves the component's shape as it was.
    if (!shape.empty()) {
      try {
        m.shape = parseShape(shape);
      } catch (const std::invalid_argument& e) {
        // The exception is turned into a reader failure tied to the field.
        r.fail("shape", e.what());
      }
    }
    r.readAsset("material", m.material);
    r("color", m.color);
    r("castShadows", m.castShadows);
    r("receiveShadows", m.receiveShadows);
  });
  reg.add<Light>("Light", [](Light& l, const FieldReader& r) {
    // "type" names the component itself; the kind of light is "lightType".
    std::string type;
    r("lightType", type);
    // The light's type is not written here; it keeps its Directional default.
    if (!type.empty() && type != "directional") r.fail("lightType", "only directional lights are drawn");
    r("color", l.color);
    r("intensity", l.intensity);
    r("shadows", l.shadows);
    r("shadowStrength", l.shadowStrength);
  });
  registerParticleTypes();
}

}  // namespace engine::render

#pragma once
// Scene look: primitive meshes with a material, the sun, and the scene's ambient/fog settings.
// Data only (no GL), so headless runs load the same scenes.
#include <memory>
#include <string>

#include "engine/core/assets.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Scene;
}

namespace engine::render {

enum class Shape { Box, Sphere, Capsule, Cylinder, Cone, Plane };
constexpr int kShapeCount = 6;

// A unit primitive (box 1x1x1, sphere diameter 1, capsule/cylinder 1 wide and 2 tall like the usual
// editor primitives, cone 1 wide and 1 tall, plane 10x10) sized by the transform's scale.
class MeshRenderer : public Component {
 public:
  Shape shape = Shape::Box;
  std::shared_ptr<Material> material;  // null: white
  Color color = Color::white();        // multiplies the material colour
  bool castShadows = true;
  bool receiveShadows = true;

  Color effectiveColor() const;
  Color effectiveEmission() const;
};

enum class LightType { Directional };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.f, 0.96f, 0.88f, 1.f};
  float intensity = 1.f;
  bool shadows = true;
  float shadowStrength = 0.8f;

  // The first enabled directional light in the loaded scenes, or null.
  static Light* sun();
};

// The scene's "render" settings section.
struct RenderSettings {
  Color ambient{0.42f, 0.45f, 0.52f, 1.f};
  bool fog = true;
  Color fogColor{0.62f, 0.74f, 0.86f, 1.f};
  float fogStart = 30.f;
  float fogEnd = 90.f;
  static RenderSettings fromScene(const Scene* scene);
};

Shape parseShape(const std::string& name);  // throws std::invalid_argument

// Registers MeshRenderer, Light and ParticleSystem (idempotent).
void registerRenderTypes();

}  // namespace engine::render

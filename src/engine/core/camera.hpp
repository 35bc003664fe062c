#pragma once
// Camera data: projection and clear settings; renderers draw cameras in depth order.
#include <cstdint>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

enum class ClearFlags { SolidColor = 0, Skybox = 1, DepthOnly = 2, Nothing = 3 };

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.f;  // half height
  float nearClip = 0.3f;
  float farClip = 1000.f;
  float depth = 0.f;
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
  // Bit n set: the camera draws objects of layer n (files: "cullingMask": ["Default", "UI", 8]).
  uint32_t cullingMask = 0xffffffffu;
  bool drawsLayer(int layer) const { return (cullingMask >> layer) & 1u; }

  float aspect() const;  // from the screen
  Mat4 projectionMatrix() const;
  // World to camera space, looking along +Z of its transform (renderers flip to their convention).
  Mat4 worldToCameraMatrix() const;
  // Screen pixel (top-left origin) to a world ray / world point at distance.
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;

  // The first enabled camera tagged "MainCamera", else the first enabled camera.
  static Camera* main();
  // Every enabled camera, by depth (stable).
  static std::vector<Camera*> allByDepth();

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine

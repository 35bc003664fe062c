#pragma once
// The level camera's view: the engine camera and the reference screen shape it was framed for.
#include "ecs/views/linkable_view.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Camera;
}

namespace ecs::views {

class CameraView : public LinkableView {
 public:
  static constexpr const char* TypeName = "CameraView";
  static constexpr float DEG_TO_RAD = 0.017453292f;
  static constexpr float RAD_TO_DEG = 57.29578f;

  // Takes the camera of its own object and the horizontal field of view at the reference shape.
  void Link(entities::Entity entity) override;

  const engine::Vec2& DefaultResolution() const { return _defaultResolution; }
  float WidthOrHeight() const { return _widthOrHeight; }
  engine::Camera* GetCamera() const { return _camera; }
  float GetTargetAspect() const { return _targetAspect; }
  float GetHorizontalFov() const { return _horizontalFov; }
  // Orthographic size at linking: the size framed for the reference shape.
  float GetOrthographicSize() const { return _orthographicSize; }
  // Vertical field of view that shows `hFovInDeg` horizontally at `aspectRatio`.
  static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

  // Scene fields.
  engine::Vec2 _defaultResolution{1080.f, 1920.f};
  float _widthOrHeight = 0.f;

 private:
  engine::Camera* _camera = nullptr;
  float _targetAspect = 0.f;
  float _horizontalFov = 120.f;
  float _orthographicSize = 5.f;
};

}  // namespace ecs::views

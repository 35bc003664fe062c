/*
 * Captures the camera's framing at linking, turning its vertical field of view into the horizontal
 * one at the reference aspect; CalcVerticalFov goes back for another aspect.
 */
#include "ecs/views/camera_view.hpp"

#include <cmath>

#include "engine/core/camera.hpp"

namespace ecs::views {

void CameraView::Link(entities::Entity entity) {
  LinkableView::Link(entity);
  _camera = getComponent<engine::Camera>();
  _targetAspect = _defaultResolution.x / _defaultResolution.y;
  if (_camera) {
    _orthographicSize = _camera->orthographicSize;
    const float v = _camera->fieldOfView * DEG_TO_RAD;
    // At 1080 by 1920 the aspect is 0.5625, so 60 degrees vertical give about 36 horizontal.
    _horizontalFov = 2.f * std::atan(std::tan(v / 2.f) * _targetAspect) * RAD_TO_DEG;
  }
}

float CameraView::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
  const float h = hFovInDeg * DEG_TO_RAD;
  return 2.f * std::atan(std::tan(h / 2.f) / aspectRatio) * RAD_TO_DEG;
}

}  // namespace ecs::views

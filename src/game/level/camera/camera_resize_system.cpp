#include "game/level/camera/camera_resize_system.hpp"

#include <algorithm>
#include <cmath>

#include "ecs/views/camera_view.hpp"
#include "engine/core/camera.hpp"

namespace ecs::game::systems::camera {

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

}  // namespace

float CameraResizeSystem::FittedFieldOfView(float horizontalFov, float aspect, float current, float widthOrHeight) {
  const float fitted = views::CameraView::CalcVerticalFov(horizontalFov, aspect);
  return lerp(fitted, current, widthOrHeight);
}

void CameraResizeSystem::run() {
  auto lock = _cameras.lock();
  for (size_t i = 0, n = _cameras.count(); i < n; ++i) {
    const components::LinkComponent& link = _cameras.get<components::LinkComponent>(i);
    _cameraView = _asCamera(link.View);
    if (!_cameraView) {
      if (link.View) link.Get<views::CameraView>();  // a view of another kind: the usual error
      continue;
    }
    engine::Camera* cam = _cameraView->GetCamera();
    if (!cam) continue;
    const float aspect = cam->aspect();
    if (!(aspect > 0.f)) continue;  // no screen yet
    if (cam->orthographic) {
      // From the size framed at linking, so the fit does not compound from frame to frame.
      const float framed = _cameraView->GetOrthographicSize();
      cam->orthographicSize =
          lerp(framed * _cameraView->GetTargetAspect() / aspect, framed, _cameraView->WidthOrHeight());
    } else {
      cam->fieldOfView =
          FittedFieldOfView(_cameraView->GetHorizontalFov(), aspect, cam->fieldOfView, _cameraView->WidthOrHeight());
    }
  }
  _cameraView = nullptr;
}

}  // namespace ecs::game::systems::camera

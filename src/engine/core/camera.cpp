#include "engine/core/camera.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/screen.hpp"

namespace engine {

namespace {
std::vector<Camera*>& enabledCameras() {
  static auto* list = new std::vector<Camera*>;  // never destroyed: cameras of a static engine end late
  return *list;
}
}  // namespace

float Camera::aspect() const { return Screen::aspect(); }

Mat4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic) {
    float h = orthographicSize, w = h * a;
    return glm::ortho(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspective(fieldOfView * math::kDeg2Rad, a, nearClip, farClip);
}

Mat4 Camera::worldToCameraMatrix() const {
  // Camera space looks down -Z in GL terms; our transforms look along +Z, so flip Z.
  Mat4 flip = glm::scale(Mat4(1.f), Vec3(1, 1, -1));
  Mat4 world = math::trs(transform().position(), transform().rotation(), Vec3(1));
  return flip * glm::inverse(world);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  Vec4 clip = projectionMatrix() * worldToCameraMatrix() * Vec4(world, 1);
  if (std::abs(clip.w) < 1e-9f) return Vec3(0);
  Vec3 ndc = Vec3(clip) / clip.w;
  float sx = (ndc.x * 0.5f + 0.5f) * Screen::width();
  float sy = (1.f - (ndc.y * 0.5f + 0.5f)) * Screen::height();
  Vec3 viewPos = Vec3(worldToCameraMatrix() * Vec4(world, 1));
  return {sx, sy, -viewPos.z};
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
  float nx = screen.x / Screen::width() * 2.f - 1.f;
  float ny = 1.f - screen.y / Screen::height() * 2.f;
  Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  Vec4 nearP = inv * Vec4(nx, ny, -1, 1);
  Vec4 farP = inv * Vec4(nx, ny, 1, 1);
  Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
  Vec3 dir = math::normalize(b - a);
  // The point of the pixel's ray whose depth along the view direction is the input's z. The ray starts
  // off the camera's position for an orthographic camera, so measure from the near point.
  Vec3 camPos = transform().position();
  Vec3 fwd = transform().forward();
  float along = glm::dot(dir, fwd);
  if (std::abs(along) < 1e-6f) return a;
  return a + dir * ((screen.z - glm::dot(a - camPos, fwd)) / along);
}

Camera* Camera::main() {
  for (Camera* c : enabledCameras())
    if (c->object().tag() == "MainCamera") return c;
  return enabledCameras().empty() ? nullptr : enabledCameras().front();
}

std::vector<Camera*> Camera::allByDepth() {
  auto list = enabledCameras();
  std::stable_sort(list.begin(), list.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return list;
}

void Camera::onEnable() { enabledCameras().push_back(this); }
void Camera::onDisable() { std::erase(enabledCameras(), this); }

}  // namespace engine

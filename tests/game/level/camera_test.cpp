// The camera's pre-start pose and its field of view on screens of other shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ecs/core/ecs_installer.hpp"
#include "ecs/level_fixture.hpp"
#include "ecs/utils/ecs_extensions.hpp"
#include "ecs/utils/screen_variables.hpp"
#include "ecs/views/camera_view.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/transform.hpp"
#include "game/level/camera/camera_resize_system.hpp"

namespace ecs_test {
namespace {

using ecs::utils::EcsExtensions;
using ecs::utils::GameExtensions;
using ecs::views::CameraView;

bool near(const engine::Vec3& a, const engine::Vec3& b) { return glm::length(a - b) < 1e-4f; }
// A quaternion and its negation are the same rotation, so the absolute value of the dot product is
// compared with 1.
bool near(const engine::Quat& a, const engine::Quat& b) { return std::abs(std::abs(glm::dot(a, b)) - 1.f) < 1e-5f; }

// The tests find the camera through its entity and then its view, and they run at least one frame
// after loading before they ask for that view.
class CameraTest : public LevelFixture {
 protected:
  CameraView* cameraView(entities::Entity e) { return EcsExtensions::GetView<CameraView>(e); }
  entities::Entity camera() { return EcsExtensions::GetEntity<CameraComponent>(*world); }
};

TEST_F(CameraTest, NewCameraTakesThePreStartPoseInTheFirstRun) {
  loadLevel();
  eng().runFrame();
  CameraView* view = cameraView(camera());
  ASSERT_NE(view, nullptr);
  const engine::Transform& point = engine::scenes().find("CameraPreStart")->transform();
  EXPECT_TRUE(near(view->Transform().position(), engine::Vec3(0, 6, -6)));
  EXPECT_TRUE(near(view->Transform().rotation(), point.rotation()));
}

TEST_F(CameraTest, EveryCameraIsPlacedWhenAnyOneIsAdded) {
  loadLevel();
  eng().runFrame();
  CameraView* firstView = cameraView(camera());
  // Moved far off the pose first, so that finding it back at (0, 6, -6) shows that adding the
  // second camera placed this one again.
  firstView->Transform().setPosition({9, 9, 9});
  entities::Entity second = GameExtensions::CreateCamera(*world);
  eng().runFrame();
  ASSERT_NE(cameraView(second), nullptr);
  EXPECT_TRUE(near(firstView->Transform().position(), engine::Vec3(0, 6, -6)));
  EXPECT_TRUE(near(cameraView(second)->Transform().position(), engine::Vec3(0, 6, -6)));
}

TEST_F(CameraTest, MissingPreStartPointFailsWithTheScreenVariablesError) {
  loadLevel();
  auto sv = context->container().resolve<ecs::utils::ScreenVariables>();
  // Emptied before the first run, since that is when a new camera looks up its pre-start point.
  sv->_points.clear();
  try {
    bootstrap->tick();
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "No position on scene with key CameraPreStart was found!");
  }
  // The error leaves in the middle of a run, so the world's lock has to be released on the way
  // out.
  EXPECT_FALSE(world->locked());
}

TEST_F(CameraTest, HorizontalFieldOfViewAtLinkingFromTheReferenceShape) {
  loadLevel();
  eng().runFrame();
  CameraView* view = cameraView(camera());
  EXPECT_FLOAT_EQ(view->GetTargetAspect(), 0.5625f);
  // The vertical 60 degrees at 1080x1920 gives 2 * atan(tan(30°) * 0.5625), about 36 degrees; the
  // next check converts it back.
  EXPECT_NEAR(view->GetHorizontalFov(), 36.0f, 0.05f);
  EXPECT_NEAR(CameraView::CalcVerticalFov(view->GetHorizontalFov(), 0.5625f), 60.f, 1e-3f);
}

TEST_F(CameraTest, FieldOfViewFitsTheScreenShape) {
  // At 1440x1920 the aspect is 0.75, and keeping the reference width needs 2 * atan(tan(18°) *
  // 0.5625 / 0.5625 / 0.75), about 46.83 degrees. With a blend of 0.5 the first run goes from 60
  // to 53.41, and each later run halves what is left, so ten runs leave about 0.01.
  struct Case {
    int width, height;
    float widthOrHeight;
    float afterFirstFrame;
    float afterTenFrames;
  } cases[] = {
      {1080, 1920, 0.f, 60.f, 60.f},     // the reference shape changes nothing
      {540, 960, 0.f, 60.f, 60.f},       // same shape, other size
      {1440, 1920, 0.f, 46.83f, 46.83f},  // wider: the reference width stays in view
      {1440, 1920, 1.f, 60.f, 60.f},     // keep the height: never changed
      {1440, 1920, 0.5f, 53.41f, 46.84f},  // closes half the gap each frame
  };
  for (const Case& c : cases) {
    // Every case needs a fresh engine and level. Tearing down first keeps the calls paired: this
    // ends the set-up made before the test body, and the framework's own tear-down ends the last
    // one.
    TearDown();
    SetUp();
    engine::Screen::setSize(c.width, c.height);
    loadLevel();
    // the blend is a scene setting on the camera template; set it on the instance before its first fit
    eng().runFrame();
    CameraView* view = cameraView(camera());
    engine::Camera* cam = view->GetCamera();
    // The frame above has already fitted the camera with the template's blend, so the angle is put
    // back to 60 to give the measured runs a known start.
    cam->fieldOfView = 60.f;
    view->_widthOrHeight = c.widthOrHeight;
    bootstrap->tick();
    EXPECT_NEAR(cam->fieldOfView, c.afterFirstFrame, 0.02f) << c.width << "x" << c.height << " " << c.widthOrHeight;
    // Nine more runs after the one above make the ten that afterTenFrames stands for.
    for (int i = 0; i < 9; ++i) bootstrap->tick();
    EXPECT_NEAR(cam->fieldOfView, c.afterTenFrames, 0.02f) << c.width << "x" << c.height << " " << c.widthOrHeight;
  }
}

TEST_F(CameraTest, WiderScreenFormulaMatchesTheReferenceNumbers) {
  const float h = 2.f * std::atan(std::tan(30.f * CameraView::DEG_TO_RAD) * 0.5625f) * CameraView::RAD_TO_DEG;
  EXPECT_NEAR(ecs::game::systems::camera::CameraResizeSystem::FittedFieldOfView(h, 0.75f, 60.f, 0.f), 46.8f, 0.05f);
  // the blend factor is clamped to [0, 1]
  EXPECT_NEAR(ecs::game::systems::camera::CameraResizeSystem::FittedFieldOfView(h, 0.75f, 60.f, -3.f), 46.8f, 0.05f);
  EXPECT_FLOAT_EQ(ecs::game::systems::camera::CameraResizeSystem::FittedFieldOfView(h, 0.75f, 60.f, 7.f), 60.f);
  EXPECT_FLOAT_EQ(ecs::game::systems::camera::CameraResizeSystem::FittedFieldOfView(h, 0.75f, 60.f, 1.f), 60.f);
}

TEST_F(CameraTest, OrthographicSizeIsFittedFromTheFramedSizeWithoutCompounding) {
  engine::Screen::setSize(1440, 1920);
  loadLevel();
  eng().runFrame();
  CameraView* view = cameraView(camera());
  engine::Camera* cam = view->GetCamera();
  cam->orthographic = true;
  view->_widthOrHeight = 0.f;
  eng().runFrame();
  const float once = cam->orthographicSize;
  // The expected factor is 0.5625 / 0.75 = 0.75 of the framed size. Had each frame scaled the
  // current size instead, ten more frames would shrink it to about 0.06 of this value.
  EXPECT_NEAR(once, view->GetOrthographicSize() * 0.5625f / 0.75f, 1e-4f);
  eng().runFrames(10);
  EXPECT_FLOAT_EQ(cam->orthographicSize, once);
}

}  // namespace
}  // namespace ecs_test

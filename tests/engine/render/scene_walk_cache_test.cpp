// The renderer keeps its meshes and the sun between frames; every change to what a walk of the scenes
// would find must show in the very next frame, even mid-frame (a destroy or removal asked for).
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/camera.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "render_fixture.hpp"

using namespace engine;
using namespace engine::render;

namespace {
class WalkCacheTest : public RenderTest {
 protected:
  // Draws straight through the renderer rather than by session_->frame(), so a destroy or removal
  // just asked for is still pending when the meshes are counted.
  size_t meshesDrawn() {
    auto& r = session_->renderer();
    r.render(64, 64);
    return r.stats().meshes;
  }
};
}  // namespace

TEST_F(WalkCacheTest, MeshesAndSunFollowEveryChangeAtOnce) {
  Object* cam = Object::create("Camera");
  cam->addComponent<Camera>();
  Object* a = Object::create("A");
  auto& ra = a->addComponent<MeshRenderer>();
  Object* b = Object::create("B");
  b->addComponent<MeshRenderer>();
  Object* c = Object::create("C", &b->transform());
  auto& rc = c->addComponent<MeshRenderer>();
  Object* sun = Object::create("Sun");
  auto& light = sun->addComponent<Light>();
  // Filled in by the "added" step and used by the one after it, so the lambdas capture it by
  // reference.
  Object* d = nullptr;

  struct Step {
    const char* what;
    std::function<void()> change;
    size_t meshes;
    bool sun;
  };
  // The steps build on each other, so their order matters. With A disabled, deactivating B also
  // hides its child C and leaves 0. Once C sits under A, deactivating A leaves only B, and
  // destroying A takes C with it, again leaving 1.
  const Step steps[] = {
      {"start", [] {}, 3, true},
      {"renderer disabled", [&] { ra.setEnabled(false); }, 2, true},
      {"parent deactivated", [&] { b->setActive(false); }, 0, true},
      {"parent back, renderer back", [&] { b->setActive(true), ra.setEnabled(true); }, 3, true},
      {"moved under a new root", [&] { c->transform().setParent(&a->transform()); }, 3, true},
      {"its new root deactivated", [&] { a->setActive(false); }, 1, true},
      {"new root back", [&] { a->setActive(true); }, 3, true},
      {"destroy asked", [&] { a->destroy(); }, 1, true},
      {"added", [&] { d = Object::create("D"), d->addComponent<MeshRenderer>(); }, 2, true},
      {"removal asked", [&] { d->removeComponent(*d->getComponent<MeshRenderer>()); }, 1, true},
      {"sun disabled", [&] { light.setEnabled(false); }, 1, false},
      {"sun back", [&] { light.setEnabled(true); }, 1, true},
      {"sun destroyed", [&] { sun->destroy(); }, 1, false},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(meshesDrawn(), s.meshes) << s.what;
    EXPECT_EQ(Light::sun() != nullptr, s.sun) << s.what;
    // Nothing changed since the last render, so this one checks what the renderer kept rather than
    // what it has just found.
    EXPECT_EQ(meshesDrawn(), s.meshes) << s.what << " (again)";
  }
  (void)rc;
  // The end of the frame frees what was asked for; nothing dangles afterwards.
  session_->frame();
  // Only B still draws: A and its child C are destroyed, and D has lost its renderer.
  EXPECT_EQ(meshesDrawn(), 1u);
  EXPECT_EQ(Light::sun(), nullptr);
}

TEST_F(WalkCacheTest, AnotherEngineStartsFromItsOwnScenes) {
  Object::create("Camera")->addComponent<Camera>();
  Object::create("Sun")->addComponent<Light>();
  Object::create("M")->addComponent<MeshRenderer>();
  EXPECT_EQ(meshesDrawn(), 1u);
  ASSERT_NE(Light::sun(), nullptr);
  session_.reset();
  engine_.reset();
  EXPECT_EQ(Light::sun(), nullptr);
  // Called by hand to build a second engine and session in the same test; TearDown later releases
  // this pair.
  SetUp();
  Object::create("Camera")->addComponent<Camera>();
  // The first engine drew one mesh and this scene has none, so a count of 1 would mean a mesh
  // carried over.
  EXPECT_EQ(meshesDrawn(), 0u);
  EXPECT_EQ(Light::sun(), nullptr);
}

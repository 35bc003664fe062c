// The game's effects drawn: each one covers a fair part of the frame around where it plays, in its
// own colours, and is gone again once it has finished.
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "effect_templates.hpp"
#include "picture.hpp"
#include "engine/core/camera.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/desktop.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene/mesh_renderer.hpp"

using namespace engine;
using namespace engine::render;

namespace {

namespace fs = std::filesystem;

enum class Tint { Any, Red, Warm, Cool };

struct Case {
  const char* name;
  Vec3 euler;         // how the game would aim it (the cone's axis is local +Z)
  int peakFrame;      // frames after spawning at which it is in full swing
  int minPixels;      // changed pixels at the peak
  Tint tint;          // the colour most changed pixels lean to
  int minHueBins;     // distinct hues among changed pixels (confetti is many-coloured)
  bool local;         // stays around where it was put (confetti fills the sky on purpose)
  int doneFrame;      // by then (its duration plus its longest lifetime) nothing of it is left on screen
};

const Case kCases[] = {
    {"ConfettiShower", {0, 0, 0}, 50, 5000, Tint::Any, 6, false, 500},
    {"StaggerFx", {0, 0, 0}, 6, 5000, Tint::Warm, 1, true, 40},
    {"ContrAttackParticle", {0, 90, 0}, 8, 3000, Tint::Cool, 0, true, 60},
    {"StaggerParticle", {0, 0, 0}, 40, 1500, Tint::Warm, 1, true, 250},
    {"BloodSquirt", {-20, 90, 0}, 12, 3000, Tint::Red, 1, true, 90},
};

class EffectsPictureTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("bulwark_effects_pictures_" + std::to_string(::getpid()));
    EngineConfig c;
    c.assets = root_;
    c.seed = 11;
    engine_ = std::make_unique<Engine>(c);
    registerRenderTypes();
    copyEffectsWithoutGameTypes(root_, effectNames());
    engine_->scenes().createScene("Effects");
    chooseVideoDriver(true);
    DesktopOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    session_ = DesktopSession::open(*engine_, o, error);
    ASSERT_NE(session_, nullptr) << error;
    // A game-like stage: the camera a few metres behind and above, lit ground, a dusky sky.
    Object* cam = Object::create("Camera");
    cam->transform().setPosition({0, 2.2f, -5.5f});
    cam->transform().setRotation(math::euler({12, 0, 0}));
    cam->addComponent<Camera>().backgroundColor = {0.32f, 0.42f, 0.55f, 1};
    Object* sun = Object::create("Sun");
    sun->transform().setRotation(math::euler({50, 30, 0}));
    sun->addComponent<Light>();
    Object* ground = Object::create("Ground");
    ground->transform().setLocalScale({20, 1, 20});
    auto& mr = ground->addComponent<MeshRenderer>();
    mr.shape = Shape::Plane;
    mr.color = {0.45f, 0.5f, 0.4f, 1};
  }
  void TearDown() override {
    session_.reset();
    engine_.reset();
    fs::remove_all(root_);
  }

  Picture shoot(const std::string& tag) { return shootPicture(*session_, tag); }

  fs::path root_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<DesktopSession> session_;
};

// Whether a changed pixel shows the effect's colour (additive light may burn to near white).
bool leans(Tint t, Vec3 p) {
  switch (t) {
    case Tint::Red: return p.r > p.g + 0.2f && p.r > p.b + 0.2f;
    case Tint::Warm: return p.b < std::min(p.r, p.g) - 0.01f || std::min({p.r, p.g, p.b}) > 0.97f;
    case Tint::Cool: return p.b > std::max(p.r, p.g) - 0.01f || std::min({p.r, p.g, p.b}) > 0.97f;
    case Tint::Any: return true;
  }
  return true;
}

TEST_P(EffectsPictureTest, ShowsInItsColoursAroundWhereItPlaysAndClearsAway) {
  const Case& c = GetParam();
  session_->frame();
  Picture before = shoot(std::string(c.name) + "_0_before");
  ASSERT_EQ(before.w, 540);

  Object* fx = instantiate(std::string("templates/") + c.name);
  ASSERT_NE(fx, nullptr);
  fx->transform().setPosition({0, 1, 0});
  fx->transform().setRotation(math::euler(c.euler));
  for (int i = 1; i < c.peakFrame; ++i) session_->frame();
  Picture peak = shoot(std::string(c.name) + "_1_peak");

  int changed = 0, leaning = 0, nearCentre = 0;
  std::set<int> hues;
  for (int y = 0; y < peak.h; ++y)
    for (int x = 0; x < peak.w; ++x) {
      Vec3 d = peak.at(x, y) - before.at(x, y);
      if (std::abs(d.r) + std::abs(d.g) + std::abs(d.b) < 0.12f) continue;
      ++changed;
      leaning += leans(c.tint, peak.at(x, y));
      nearCentre += std::abs(x - peak.w / 2) < peak.w / 2 && y > peak.h / 8 && y < peak.h * 7 / 8;
      Vec3 p = peak.at(x, y);
      float mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
      if (mx - mn > 0.25f) {
        float h = mx == p.r ? std::fmod((p.g - p.b) / (mx - mn) + 6.f, 6.f)
                            : (mx == p.g ? (p.b - p.r) / (mx - mn) + 2.f : (p.r - p.g) / (mx - mn) + 4.f);
        hues.insert(static_cast<int>(h * 2.f));  // twelve bins
      }
    }
  EXPECT_GE(changed, c.minPixels) << c.name << " is hard to see";
  EXPECT_LT(changed, peak.w * peak.h / 2) << c.name << " swamps the frame";
  EXPECT_GT(leaning * 10, changed * 7) << c.name << " is off its colour";
  if (c.local) {
    EXPECT_GT(nearCentre * 10, changed * 9) << c.name << " plays away from where it was put";
  }
  EXPECT_GE(static_cast<int>(hues.size()), c.minHueBins) << c.name;

  // The rest of its life needs no pictures: step its systems as the frame's animate phase would.
  auto systems = fx->getComponentsInChildren<ParticleSystem>();
  for (int i = c.peakFrame; i < c.doneFrame; ++i)
    for (auto* ps : systems) ps->simulate(static_cast<float>(Time::step()));
  Picture after = shoot(std::string(c.name) + "_2_after");
  int left = 0;
  for (int y = 0; y < after.h; ++y)
    for (int x = 0; x < after.w; ++x) {
      Vec3 d = after.at(x, y) - before.at(x, y);
      left += std::abs(d.r) + std::abs(d.g) + std::abs(d.b) > 0.12f;
    }
  EXPECT_EQ(left, 0) << c.name << " leaves something behind";
  for (auto* ps : systems) EXPECT_FALSE(ps->isAlive()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectsPictureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

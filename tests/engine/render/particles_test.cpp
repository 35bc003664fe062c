// Particle simulation: repeatable for a seed, emission and life cycle, and the game's effect templates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/instantiate.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "effect_templates.hpp"

using namespace engine;
using namespace engine::render;

namespace {

EngineConfig config(uint64_t seed) {
  EngineConfig c;
  c.assets = BULWARK_TEST_ASSETS;
  c.seed = seed;
  return c;
}

// Hands the new object back through owner and returns the component on it, so the reference is
// good only while that object lives. The speed and lifetime ranges have unequal ends, which leaves
// the random numbers something to decide in each particle.
ParticleSystem& makeFountain(Object*& owner) {
  owner = Object::create("Fountain");
  auto& ps = owner->addComponent<ParticleSystem>();
  ps.loop = true;
  ps.rate = 40;
  ps.bursts = {{0.f, 10}};
  ps.startSpeed = {1, 4};
  ps.startLifetime = {0.5f, 1.5f};
  ps.gravity = 1;
  return ps;
}

// Each call builds its own engine, so nothing random carries over from one run to the next. The
// particles are returned by value because the engine and its scene end with this function.
std::vector<Particle> runFountain(uint64_t seed, int frames) {
  Engine e(config(seed));
  e.scenes().createScene("Test");
  Object* o = nullptr;
  auto& ps = makeFountain(o);
  e.runFrames(frames);
  return ps.particles();
}

TEST(Particles, RepeatForTheSameSeed) {
  auto a = runFountain(42, 45), b = runFountain(42, 45), c = runFountain(43, 45);
  ASSERT_EQ(a.size(), b.size());
  // Guards against comparing two nearly empty lists. 45 frames are 0.75 s: 10 from the burst and
  // about 30 from the rate. With lifetimes of at least 0.5 s, only the burst and the 10 or so from
  // the first quarter second can have died.
  ASSERT_GT(a.size(), 20u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position) << i;
    EXPECT_EQ(a[i].lifetime, b[i].lifetime) << i;
  }
  // Unequal counts already settle it, and differs then keeps the loop from starting, so c is not
  // read past its end. With equal counts one differing position is enough.
  bool differs = a.size() != c.size();
  for (size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].position != c[i].position;
  EXPECT_TRUE(differs) << "another seed gives another effect";
}

TEST(Particles, BurstsRateStopAndLifeCycle) {
  Engine e(config(1));
  // The tests here that load or copy components register the render types first; those that only
  // call addComponent do without.
  registerRenderTypes();
  e.scenes().createScene("Test");
  Object* o = Object::create("Burst");
  auto& ps = o->addComponent<ParticleSystem>();
  // The frames below add up to 1 + 30 + 31 = 62, about 1.03 s, which is just past this duration.
  ps.duration = 1.f;
  ps.bursts = {{0.f, 12}, {0.5f, 8}};
  // Equal ends make the lifetime exactly 0.4 s, so the counts below can be exact whatever the
  // seed.
  ps.startLifetime = {0.4f, 0.4f};
  e.runFrame();
  EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
  EXPECT_EQ(ps.particleCount(), 12u);
  e.runFrames(30);  // 0.5 s: the second burst; the first has died (0.4 s)
  EXPECT_EQ(ps.particleCount(), 8u);
  e.runFrames(31);  // past the duration: no longer playing, particles still live
  EXPECT_FALSE(ps.isPlaying());
  e.runFrames(30);
  EXPECT_FALSE(ps.isAlive());
  EXPECT_EQ(ps.particleCount(), 0u);

  // A looping emitter stopped: emission ends, live particles finish their lives.
  ps.loop = true;
  // 10 frames at 100 a second give about 16 particles, and none reaches its 0.4 s in that time,
  // hence the bound of 10 below.
  ps.rate = 100;
  ps.bursts.clear();
  ps.play();
  e.runFrames(10);
  size_t live = ps.particleCount();
  EXPECT_GT(live, 10u);
  ps.stop();
  e.runFrame();
  // One frame after the stop the count may fall but not grow, while isAlive still holds because of
  // the particles left.
  EXPECT_LE(ps.particleCount(), live);
  EXPECT_TRUE(ps.isAlive());
  // Half a second outlasts the 0.4 s lifetime, so even a particle born just before the stop is
  // gone.
  e.runFrames(30);
  EXPECT_FALSE(ps.isAlive());

  // The copy is expected to take this flag along with the looping and the rate of 100. Had it
  // started by itself, two frames would have given it about three particles.
  ps.playOnAwake = false;
  Object* quiet = instantiate(*o);
  e.runFrames(2);
  EXPECT_FALSE(quiet->getComponent<ParticleSystem>()->isAlive()) << "playOnAwake false waits for play()";
}

TEST(Particles, OverLifeCurvesInterpolate) {
  std::vector<ColorKey> colors{{0.f, {1, 0, 0, 1}}, {1.f, {0, 0, 1, 0}}};
  Color mid = evaluate(colors, 0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.a, 0.5f, 1e-5f);
  std::vector<FloatKey> sizes{{0.f, 0.f}, {0.25f, 1.f}, {1.f, 0.f}};
  // Halfway between the keys at 0 and 0.25. The next check is halfway between 0.25 and 1: (0.625 -
  // 0.25) / 0.75 = 0.5. Uneven spacing shows that each segment is scaled by its own length.
  EXPECT_NEAR(evaluate(sizes, 0.125f), 0.5f, 1e-5f);
  EXPECT_NEAR(evaluate(sizes, 0.625f), 0.5f, 1e-5f);
  // With no keys there is nothing to interpolate, and the result is 1, not 0.
  EXPECT_EQ(evaluate(std::vector<FloatKey>{}, 0.3f), 1.f);
}

// The game removes each effect after a fixed delay; its particles must be done by then.
TEST(Particles, EffectTemplatesLoadPlayAndEndWithinTheirLifetime) {
  struct Case {
    const char* name;
    // In seconds. A template whose particles last longer than this fails below, so a change to
    // either has to keep the two in step.
    double removedAfter;
  } cases[] = {{"ConfettiShower", 15}, {"StaggerFx", 1}, {"ContrAttackParticle", 2}, {"StaggerParticle", 5},
               {"BloodSquirt", 3}};
  auto root = std::filesystem::temp_directory_path() / "bulwark_effects_test";
  EngineConfig cfg = config(5);
  cfg.assets = root;
  Engine e(cfg);
  registerRenderTypes();
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.name);
  copyEffectsWithoutGameTypes(root, names);
  e.scenes().createScene("Test");
  for (const auto& c : cases) {
    Object* fx = instantiate(std::string("templates/") + c.name);
    ASSERT_NE(fx, nullptr) << c.name;
    // An effect may spread its emitters over child objects, so the whole tree is searched and the
    // live particles are summed over it.
    auto systems = fx->getComponentsInChildren<ParticleSystem>();
    ASSERT_FALSE(systems.empty()) << c.name;
    e.runFrames(3);
    size_t live = 0;
    for (auto* s : systems) live += s->particleCount();
    EXPECT_GT(live, 0u) << c.name << " shows something at once";
    // The 3 frames already run count towards the delay: for StaggerFx 1 s is 60 frames, so 57
    // remain. Every emitter must then have stopped and be empty, which one that loops would not
    // be.
    e.runFrames(static_cast<int>(c.removedAfter * 60) - 3);
    for (auto* s : systems) EXPECT_FALSE(s->isAlive()) << c.name << " still running when removed";
    fx->destroy();
    e.runFrame();
  }
  std::filesystem::remove_all(root);
}

TEST(RenderTypes, MeshRendererAndLightReadFromJson) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "bulwark_render_types";
  // An ofstream does not create missing folders and fails without throwing, so both must exist
  // before the files are written.
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "materials");
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
  // is complete before the engine reads it.
  std::ofstream(root / "materials" / "Red.json") << R"({"type": "Material", "color": [1, 0, 0], "emission": [0.2, 0, 0]})";
  std::ofstream(root / "scenes" / "Look.json") << R"({
    "settings": {"render": {"ambient": [0.1, 0.2, 0.3], "fogStart": 5, "fogEnd": 9}},
    "objects": [
      {"id": 1, "name": "Sun", "components": [{"type": "Light", "intensity": 1.5, "shadows": false}]},
      {"id": 2, "name": "Ball", "components": [{"type": "MeshRenderer", "shape": "sphere",
        "material": "materials/Red", "castShadows": false}]}
    ]})";
  std::ofstream(root / "scenes" / "Bad.json") << R"({"objects": [
      {"id": 1, "name": "X", "components": [{"type": "MeshRenderer", "shape": "teapot"}]}]})";
  EngineConfig c;
  c.assets = root;
  Engine e(c);
  registerRenderTypes();
  Scene& s = e.scenes().loadScene("Look");
  auto* mr = e.scenes().find("Ball")->getComponent<MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_EQ(mr->shape, Shape::Sphere);
  EXPECT_FALSE(mr->castShadows);
  // The material gives three numbers for its colour, and alpha comes out as 1.
  EXPECT_EQ(mr->effectiveColor(), Color(1, 0, 0, 1));
  EXPECT_NEAR(mr->effectiveEmission().r, 0.2f, 1e-6f);
  ASSERT_NE(Light::sun(), nullptr);
  EXPECT_FLOAT_EQ(Light::sun()->intensity, 1.5f);
  RenderSettings rs = RenderSettings::fromScene(&s);
  EXPECT_FLOAT_EQ(rs.ambient.g, 0.2f);
  EXPECT_FLOAT_EQ(rs.fogEnd, 9.f);
  // The refusal must be an exception whose text names the bad value, so that whoever wrote the
  // scene can find it.
  try {
    e.scenes().loadScene("Bad");
    FAIL() << "an unknown shape is refused";
  } catch (const std::exception& ex) {
    EXPECT_NE(std::string(ex.what()).find("teapot"), std::string::npos) << ex.what();
  }
  fs::remove_all(root);
}

}  // namespace

namespace {

// One ParticleSystem read from a scene's JSON; nullptr and the message when the load fails.
ParticleSystem* loadSystem(Engine& e, const std::filesystem::path& root, const std::string& fields, std::string& error) {
  // Numbers the scenes so that each call writes and loads a name of its own, Ps1, Ps2 and so on,
  // never one loaded before. The scenes folder under root must already exist. The text in fields
  // goes in right after the type, so it has to begin with a comma.
  static int n = 0;
  std::string name = "Ps" + std::to_string(++n);
  std::ofstream(root / "scenes" / (name + ".json"))
      << R"({"objects": [{"id": 1, "name": "P", "components": [{"type": "ParticleSystem")" << fields << "}]}]}";
  try {
    e.scenes().loadScene(name);
  } catch (const std::exception& ex) {
    // Written only on failure; a successful load leaves the caller's string as it was.
    error = ex.what();
    return nullptr;
  }
  return e.scenes().find("P")->getComponent<ParticleSystem>();
}

}  // namespace

TEST(RenderTypes, ParticleSpriteSpinAndCurvesReadFromJson) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / "bulwark_particle_fields";
  fs::create_directories(root / "scenes");
  EngineConfig c;
  c.assets = root;
  Engine e(c);
  registerRenderTypes();
  struct Case {
    const char* fields;
    ParticleSprite sprite;
    Vec2 spin;
  } cases[] = {{"", ParticleSprite::Soft, {0, 0}},
               {R"(, "sprite": "soft")", ParticleSprite::Soft, {0, 0}},
               {R"(, "sprite": "flake", "startSpin": [2, 5])", ParticleSprite::Flake, {2, 5}},
               {R"(, "sprite": "star", "startSpin": [3])", ParticleSprite::Star, {3, 3}}};
  // A startSpin of one number sets both ends of the range, so [3] reads as {3, 3}, while [2, 5] is
  // kept as given.
  for (const auto& k : cases) {
    std::string error;
    ParticleSystem* ps = loadSystem(e, root, k.fields, error);
    ASSERT_NE(ps, nullptr) << k.fields << ": " << error;
    EXPECT_EQ(ps->sprite, k.sprite) << k.fields;
    EXPECT_EQ(ps->startSpin, k.spin) << k.fields;
  }
  std::string error;
  ParticleSystem* ps = loadSystem(
      e, root, R"(, "colorOverLife": [{"t": 0, "color": [1, 0, 0, 1]}], "sizeOverLife": [{"t": 1, "value": 0.5}])", error);
  ASSERT_NE(ps, nullptr) << error;
  ASSERT_EQ(ps->colorOverLife.size(), 1u);
  EXPECT_EQ(ps->colorOverLife[0].color, Color(1, 0, 0, 1));
  ASSERT_EQ(ps->sizeOverLife.size(), 1u);
  EXPECT_EQ(ps->sizeOverLife[0].t, 1.f);
  EXPECT_EQ(ps->sizeOverLife[0].value, 0.5f);
  for (const char* bad : {R"(, "sprite": "heart")", R"(, "startSpin": [1, 2, 3])"}) {
    // Without this, the message from the previous bad field could satisfy the check on this one.
    error.clear();
    EXPECT_EQ(loadSystem(e, root, bad, error), nullptr) << bad;
    EXPECT_NE(error.find("ParticleSystem"), std::string::npos) << error;
  }
  fs::remove_all(root);
}

// Spinning particles turn at their own rate, either way, and repeat for a seed.
TEST(Particles, SpinTurnsEachParticleAndRepeats) {
  auto run = [](uint64_t seed) {
    Engine e(config(seed));
    e.scenes().createScene("Test");
    auto& ps = Object::create("Spinner")->addComponent<ParticleSystem>();
    ps.bursts = {{0.f, 40}};
    // Five seconds outlast the 31 frames run here, and the single burst adds nobody later. The
    // list therefore keeps its 40 particles, and index i means the same one in start and in the
    // second reading.
    ps.startLifetime = {5, 5};
    ps.startSpin = {2, 4};
    e.runFrame();
    std::vector<float> start;
    for (const auto& p : ps.particles()) start.push_back(p.rotation);
    e.runFrames(30);
    std::vector<float> turned;
    for (size_t i = 0; i < ps.particles().size(); ++i) turned.push_back(ps.particles()[i].rotation - start[i]);
    return turned;
  };
  auto a = run(9), b = run(9);
  ASSERT_EQ(a.size(), 40u);
  EXPECT_EQ(a, b);
  // The facing kept with each particle is its rotation's, exactly, spinning or not (quads are built from it).
  Engine e(config(9));
  e.scenes().createScene("Test");
  auto& spinning = Object::create("Spinner")->addComponent<ParticleSystem>();
  spinning.bursts = {{0.f, 20}};
  spinning.startLifetime = {5, 5};
  spinning.startSpin = {2, 4};
  auto& still = Object::create("Still")->addComponent<ParticleSystem>();
  still.bursts = {{0.f, 20}};
  still.startLifetime = {5, 5};
  for (int frame = 0; frame < 20; ++frame) {
    e.runFrame();
    for (const ParticleSystem* ps : {&spinning, &still}) {
      ASSERT_EQ(ps->particles().size(), 20u);
      for (const Particle& p : ps->particles()) {
        // Compared exactly, not within a margin: turn has to be worked out from the current
        // rotation. Turning the old vector a little each frame would drift away in the last digits
        // and fail here.
        ASSERT_EQ(p.turn.x, std::cos(p.rotation)) << frame;
        ASSERT_EQ(p.turn.y, std::sin(p.rotation)) << frame;
      }
    }
  }
  int negative = 0;
  for (float t : a) {
    // The size of the turn is checked apart from its sign, since startSpin {2, 4} gives a speed
    // and the direction varies by particle. The small margin takes up the rounding of 30 added
    // steps.
    EXPECT_GE(std::abs(t), 2.f * 0.5f - 1e-3f);  // half a second at 2..4 rad/s
    EXPECT_LE(std::abs(t), 4.f * 0.5f + 1e-3f);
    negative += t < 0;
  }
  // About 20 of the 40 should turn the negative way. Accepting 6 to 34 leaves wide room for chance
  // but still fails if all of them turn alike.
  EXPECT_GT(negative, 5);
  EXPECT_LT(negative, 35);
}

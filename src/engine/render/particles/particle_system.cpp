/*
 * Spawns, moves and retires particles, and registers the component's data fields and operations.
 * Enabled systems sit in one shared list, which simulateAll steps once per run of its Animate
 * callback and the particle pass reads to draw. play starts a timeline that simulate advances,
 * firing bursts and continuous emission through emit and spawnOne; stop ends the emission while
 * live particles play out. Random values come from the system's own generator, so the order of
 * draws in spawnOne decides what a seeded run looks like.
 */
#include "engine/render/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace engine::render {

namespace {
std::vector<ParticleSystem*>& live() {
  static auto* systems = new std::vector<ParticleSystem*>();  // never destroyed: systems may go at exit after it
  return *systems;
}
// The engine that already has the callback; compared by address, hence the reset at shutdown.
Engine* installedOn = nullptr;

// Scales a 0..1 draw, so a reversed or empty range works too, and one value is drawn from the
// distribution even when a equals b.
float uniform(std::mt19937& rng, float a, float b) {
  std::uniform_real_distribution<float> d(0.f, 1.f);
  return a + (b - a) * d(rng);
}
}  // namespace

// Keys must be in ascending t; outside them the end colours hold. Between keys at 0.2 and 0.6, t =
// 0.3 blends a quarter of the way. No keys gives white, which changes nothing when multiplied in.
Color evaluate(const std::vector<ColorKey>& keys, float t) {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().t) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      float span = keys[i].t - keys[i - 1].t;
      float f = span > 0 ? (t - keys[i - 1].t) / span : 1.f;
      return Color::lerp(keys[i - 1].color, keys[i].color, f);
    }
  return keys.back().color;
}

// Same rules as the colour version, with 1 as the neutral result: keys (0, 1) and (1, 0) at t =
// 0.25 give 0.75.
float evaluate(const std::vector<FloatKey>& keys, float t) {
  if (keys.empty()) return 1.f;
  if (t <= keys.front().t) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      float span = keys[i].t - keys[i - 1].t;
      float f = span > 0 ? (t - keys[i - 1].t) / span : 1.f;
      return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * f;
    }
  return keys.back().value;
}

const std::vector<ParticleSystem*>& ParticleSystem::all() { return live(); }

void ParticleSystem::simulateAll() {
  float dt = Time::deltaTime();
  // Copy: a finished effect's owner may be destroyed by code reacting to it later this frame.
  auto systems = live();
  for (auto* s : systems) s->simulate(dt);
}

// Adds the callback once per engine. Without an engine it does nothing, and the calls from awake
// and onEnable try again. Clearing installedOn at shutdown lets a later engine get its own
// callback, even at the same address.
void ParticleSystem::ensureInstalled() {
  if (!Engine::exists()) return;
  Engine& e = Engine::current();
  if (installedOn == &e) return;
  installedOn = &e;
  e.loop().add(Phase::Animate, 300, &ParticleSystem::simulateAll, "particles");
  e.shuttingDown.subscribe([] { installedOn = nullptr; });
}

void ParticleSystem::awake() {
  // A copy of a live system starts afresh.
  particles_.clear();
  playing_ = false;
  awakePlayDone_ = false;
  time_ = 0.f;
  // Own stream, seeded from the engine's: a seeded run repeats and effects don't shift game randomness.
  rng_.seed(static_cast<uint32_t>(Random::standard()()));
  ensureInstalled();
}

void ParticleSystem::onEnable() {
  live().push_back(this);
  ensureInstalled();
}

// play sets awakePlayDone_ as well, so a system played and stopped by hand before start is not
// started again here.
void ParticleSystem::start() {
  if (playOnAwake && !awakePlayDone_) {
    awakePlayDone_ = true;
    if (!playing_) play();
  }
}

// Off the list the system is neither stepped nor drawn, but its particles and timeline stay,
// frozen until onEnable.
void ParticleSystem::onDisable() {
  std::erase(live(), this);
}

// Does nothing while already playing. A restart rewinds the timeline and keeps particles still
// alive from the last run.
void ParticleSystem::play() {
  awakePlayDone_ = true;
  if (playing_) return;
  playing_ = true;
  time_ = 0.f;
  emitAccumulator_ = 0.f;
  nextBurst_ = 0;
  // simulate walks the bursts with one forward index, so they must be in time order.
  std::sort(bursts.begin(), bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() { particles_.clear(); }

// Works whether or not the system is playing; a count of zero or less spawns nothing.
void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) spawnOne();
}

void ParticleSystem::spawnOne() {
  // At the cap the request is dropped before any random number is drawn.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  Vec3 dir{0, 0, 1};
  Vec3 offset{0.f};
  switch (shape) {
    case ParticleShape::Point: {
      // An even z with an even angle spreads directions evenly over the sphere; picking two angles
      // would crowd the poles. The max guards the root against rounding below zero.
      float z = uniform(rng_, -1.f, 1.f), a = uniform(rng_, 0.f, 6.2831853f);
      float r = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      break;
    }
    case ParticleShape::Sphere: {
      float z = uniform(rng_, -1.f, 1.f), a = uniform(rng_, 0.f, 6.2831853f);
      float r = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, which
      // encloses an eighth of the volume.
      offset = dir * (shapeRadius * std::cbrt(uniform(rng_, 0.f, 1.f)));
      break;
    }
    case ParticleShape::Cone: {
      float half = shapeAngle * math::kDeg2Rad;
      // shapeAngle is measured from the +z axis to the cone's side: 60 degrees lets z run from 0.5
      // to 1.
      float cosMax = std::cos(half);
      float z = uniform(rng_, cosMax, 1.f), a = uniform(rng_, 0.f, 6.2831853f);
      float r = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      // The square root spreads starts evenly over the disc: 0.25 gives half the radius. Sharing
      // the angle a with dir makes particles fan outwards from the axis.
      float rr = shapeRadius * std::sqrt(uniform(rng_, 0.f, 1.f));
      offset = {rr * std::cos(a), rr * std::sin(a), 0.f};
      break;
    }
    // boxSize gives full side lengths around the origin. Direction stays +z.
    case ParticleShape::Box:
      offset = {uniform(rng_, -0.5f, 0.5f) * boxSize.x, uniform(rng_, -0.5f, 0.5f) * boxSize.y,
                uniform(rng_, -0.5f, 0.5f) * boxSize.z};
      break;
  }
  float speed = uniform(rng_, startSpeed.x, startSpeed.y);
  // World-space particles are converted once, at birth, so the emitter can move on without
  // dragging them along.
  if (worldSpace && attached()) {
    p.position = transform().transformPoint(offset);
    p.velocity = transform().transformDirection(dir) * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  p.lifetime = std::max(0.01f, uniform(rng_, startLifetime.x, startLifetime.y));
  p.size = uniform(rng_, startSize.x, startSize.y);
  p.rotation = uniform(rng_, 0.f, 6.2831853f);
  p.turn = {std::cos(p.rotation), std::sin(p.rotation)};
  p.color = Color::lerp(startColorMin, startColorMax, uniform(rng_, 0.f, 1.f));
  // Drawn only when spinning, so emitters without spin repeat the sequences they always had.
  if (startSpin.x != 0.f || startSpin.y != 0.f)
    p.spin = uniform(rng_, startSpin.x, startSpin.y) * (uniform(rng_, 0.f, 1.f) < 0.5f ? -1.f : 1.f);
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move the live ones first so new particles start at their emitter this frame.
  Vec3 g{0.f, -9.81f * gravity, 0.f};
  // Velocities are local here, so gravity is turned into the same space; it then pulls down in the
  // world even from a tilted emitter.
  if (!worldSpace && attached()) g = transform().inverseTransformDirection(g);
  // Drag 2 over a step of 0.1 keeps 0.8 of the velocity. The floor at 0 stops a long step from
  // reversing the motion.
  float keep = std::max(0.f, 1.f - drag * dt);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    if (p.spin != 0.f) {
      p.rotation += p.spin * dt;
      p.turn = {std::cos(p.rotation), std::sin(p.rotation)};
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!playing_) return;
  float from = time_;
  time_ += dt;
  // The floor keeps the wrap below moving forward when duration is zero.
  float dur = std::max(0.001f, duration);
  // Bursts whose time falls in (from, time_], wrapping when looping.
  while (true) {
    // Bursts set later than the duration do not fire. With duration 1, a step from 0.9 to 1.1
    // first fires those up to 1, then wraps to 0.1 and fires those from 0 to 0.1.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(time_, dur)) {
      if (bursts[nextBurst_].time >= from || from == 0.f) emit(bursts[nextBurst_].count);
      ++nextBurst_;
    }
    if (time_ < dur) break;
    if (!loop) {
      playing_ = false;
      break;
    }
    time_ -= dur;
    from = 0.f;
    nextBurst_ = 0;
    if (bursts.empty() || time_ < bursts.front().time) break;
  }
  // A one-shot system that ended in this step gets no continuous emission for it.
  if (rate > 0 && (playing_ || loop)) {
    // Carries the fraction over: rate 10 at 0.016 s adds 0.16 a frame, so the seventh frame
    // reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ += rate * dt;
    int n = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= static_cast<float>(n);
    emit(n);
  }
}

void registerParticleTypes() {
  auto& reg = ComponentRegistry::instance();
  reg.add<ParticleSystem>("ParticleSystem", [](ParticleSystem& p, const FieldReader& r) {
    r("duration", p.duration);
    r("loop", p.loop);
    r("playOnAwake", p.playOnAwake);
    // Ranges are [min, max] (or [value]).
    auto range = [&](const char* key, Vec2& out) {
      if (!r.has(key)) return;
      std::vector<float> v;
      r(key, v);
      // A single value fixes the range: [2] becomes (2, 2).
      if (v.size() == 1) out = {v[0], v[0]};
      else if (v.size() == 2) out = {v[0], v[1]};
      else r.fail(key, "expected [min, max]");
    };
    range("startLifetime", p.startLifetime);
    range("startSpeed", p.startSpeed);
    range("startSize", p.startSize);
    if (r.has("startColor")) {
      // Read before startColorMin and startColorMax, so either of those can still override its
      // end.
      r("startColor", p.startColorMin);
      p.startColorMax = p.startColorMin;
    }
    r("startColorMin", p.startColorMin);
    r("startColorMax", p.startColorMax);
    r("gravity", p.gravity);
    r("drag", p.drag);
    r("maxParticles", p.maxParticles);
    r("worldSpace", p.worldSpace);
    r("rate", p.rate);
    if (r.has("bursts")) {
      p.bursts.clear();
      for (auto& b : r.array("bursts")) {
        ParticleBurst burst;
        b("time", burst.time);
        b("count", burst.count);
        p.bursts.push_back(burst);
      }
    }
    std::string shape;
    // An empty name leaves the shape as it was, whereas blend and sprite below fall back to Alpha
    // and Soft.
    r("shape", shape);
    if (shape == "point") p.shape = ParticleShape::Point;
    else if (shape == "sphere") p.shape = ParticleShape::Sphere;
    else if (shape == "cone") p.shape = ParticleShape::Cone;
    else if (shape == "box") p.shape = ParticleShape::Box;
    else if (!shape.empty()) r.fail("shape", "unknown particle shape '" + shape + "'");
    r("angle", p.shapeAngle);
    r("radius", p.shapeRadius);
    r("boxSize", p.boxSize);
    // Over-life curves: [{"t": 0..1, <field>: value}, ...]; a given list replaces the default.
    auto curve = [&]<class Key, class V>(const char* key, std::vector<Key>& out, V Key::*value, const char* field) {
      if (!r.has(key)) return;
      // An empty list therefore removes the curve. Entries keep the order given, and evaluate
      // needs them ascending in t.
      out.clear();
      for (auto& k : r.array(key)) {
        Key entry;
        k("t", entry.t);
        k(field, entry.*value);
        out.push_back(entry);
      }
    };
    curve("colorOverLife", p.colorOverLife, &ColorKey::color, "color");
    curve("sizeOverLife", p.sizeOverLife, &FloatKey::value, "value");
    std::string blend;
    r("blend", blend);
    if (blend == "additive") p.blend = ParticleBlend::Additive;
    else if (blend == "alpha" || blend.empty()) p.blend = ParticleBlend::Alpha;
    else r.fail("blend", "unknown blend '" + blend + "'");
    r("stretch", p.stretch);
    std::string sprite;
    r("sprite", sprite);
    if (sprite == "flake") p.sprite = ParticleSprite::Flake;
    else if (sprite == "star") p.sprite = ParticleSprite::Star;
    else if (sprite == "soft" || sprite.empty()) p.sprite = ParticleSprite::Soft;
    else r.fail("sprite", "unknown particle sprite '" + sprite + "'");
    range("startSpin", p.startSpin);
  });
  reg.op<ParticleSystem>("Play", &ParticleSystem::play);
  reg.op<ParticleSystem>("Stop", &ParticleSystem::stop);
  reg.op<ParticleSystem>("Clear", &ParticleSystem::clear);
  reg.op<ParticleSystem>("Emit", &ParticleSystem::emit);
}

}  // namespace engine::render

#pragma once
// Particle system component: emission by rate and bursts, simulated at Phase::Animate order 300.
// Pure simulation (no GL); the desktop renderer draws the live particles as camera-facing quads.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {
class Engine;
}

namespace engine::render {

struct ParticleBurst {
  float time = 0.f;
  int count = 10;
};

// A colour at a point of the particle's life (t in [0, 1]); evaluated piecewise-linearly.
struct ColorKey {
  float t = 0.f;
  Color color;
};
struct FloatKey {
  float t = 0.f;
  float value = 1.f;
};

enum class ParticleShape { Point, Sphere, Cone, Box };
enum class ParticleBlend { Alpha, Additive };
// The picture on each quad: a soft round dot, a hard-edged paper card that tumbles as it spins
// (confetti), or a five-pointed star.
enum class ParticleSprite { Soft, Flake, Star };

struct Particle {
  Vec3 position{0.f};
  Vec3 velocity{0.f};
  float age = 0.f;
  float lifetime = 1.f;
  float size = 1.f;
  float rotation = 0.f;
  float spin = 0.f;  // radians per second
  Vec2 turn{1.f, 0.f};  // cos and sin of rotation, refreshed when it changes (drawn every frame)
  Color color;
};

class ParticleSystem : public Component {
 public:
  // Main module.
  float duration = 1.f;
  bool loop = false;
  bool playOnAwake = true;
  Vec2 startLifetime{1.f, 1.f};  // min, max
  Vec2 startSpeed{2.f, 2.f};
  Vec2 startSize{0.2f, 0.2f};
  Color startColorMin = Color::white();
  Color startColorMax = Color::white();
  float gravity = 0.f;  // multiplier of 9.81 m/s^2 downwards
  float drag = 0.f;     // velocity loss per second, fraction
  int maxParticles = 500;
  bool worldSpace = true;
  // Emission.
  float rate = 0.f;  // particles per second while playing
  std::vector<ParticleBurst> bursts;
  // Shape: where particles start and which way they fly (local +Z is the cone axis).
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.f;  // cone half angle, degrees
  float shapeRadius = 0.1f;
  Vec3 boxSize{1.f};
  // Over life.
  std::vector<ColorKey> colorOverLife;  // multiplies the start colour; empty: constant
  std::vector<FloatKey> sizeOverLife;   // multiplies the start size; empty: constant
  // Look.
  ParticleBlend blend = ParticleBlend::Alpha;
  bool stretch = false;  // long along the velocity (sparks, blood)
  ParticleSprite sprite = ParticleSprite::Soft;
  Vec2 startSpin{0.f, 0.f};  // radians per second, min, max (either sign is drawn)

  // Control.
  void play();
  void stop();   // stops emitting; live particles finish their lives
  void clear();  // removes live particles
  void emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  float playbackTime() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }

  void simulate(float dt);

  // Every enabled system, for the renderer and the simulation.
  static const std::vector<ParticleSystem*>& all();
  // Advances every enabled system by the frame's delta (the Animate-phase callback).
  static void simulateAll();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;

 private:
  void spawnOne();
  static void ensureInstalled();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool awakePlayDone_ = false;
  float time_ = 0.f;
  float emitAccumulator_ = 0.f;
  size_t nextBurst_ = 0;
  std::mt19937 rng_{0};
};

Color evaluate(const std::vector<ColorKey>& keys, float t);
float evaluate(const std::vector<FloatKey>& keys, float t);

// Registers ParticleSystem (idempotent).
void registerParticleTypes();

}  // namespace engine::render

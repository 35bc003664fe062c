/*
 * Folds the transform trees of the player and npc views into one 64-bit number, so a recording and
 * its playback can be compared by a single value. Bytes are mixed in order, which makes the result
 * depend on object names, child order and exact float bits. A change to what is mixed in, or how,
 * makes the hashes in existing recordings differ.
 */
#include "main/replay/pose_hash.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "game/combat/player/player_view.hpp"

namespace bulwark::replay {

namespace {
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void floats(const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      float v = f[i] == 0.f ? 0.f : f[i];  // -0 and 0 are one pose
      bytes(&v, sizeof v);
    }
  }
};

// The parent goes in before its children. Scale itself isn't mixed in.
void hashTree(Fnv& fnv, engine::Transform& t) {
  const std::string& name = t.object().name();
  fnv.bytes(name.data(), name.size());
  engine::Vec3 p = t.position();
  engine::Quat q = t.rotation();
  float v[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
  fnv.floats(v, 7);
  for (size_t i = 0; i < t.childCount(); ++i) hashTree(fnv, *t.child(i));
}
}  // namespace

uint64_t poseHash() {
  Fnv fnv;
  auto& scenes = engine::Engine::current().scenes();
  for (auto* view : scenes.findObjectsOfType<ecs::views::PlayerView>()) hashTree(fnv, view->transform());
  // Keeps the two groups apart, so a tree moving from one to the other changes the hash.
  fnv.bytes("|", 1);
  for (auto* view : scenes.findObjectsOfType<ecs::views::NpcView>()) hashTree(fnv, view->transform());
  return fnv.h;
}

// A step of 1/60 s gives 60 and 0.02 s gives 50. A step of 4 s would round to 0, and callers
// divide by the result, so the floor is 1.
int64_t framesPerHash(double step) { return std::max<int64_t>(1, std::llround(1.0 / step)); }

}  // namespace bulwark::replay

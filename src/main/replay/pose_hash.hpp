#pragma once
// A hash of where the fighters stand: every active object carrying the knight's or an enemy's view,
// with every transform below it (shield, sword, rig), in scene order. Read from the engine's objects
// only, so it sees what the player sees whatever the entity world holds.
#include <cstdint>

namespace bulwark::replay {

uint64_t poseHash();

// Poses are hashed once a second of frames: on frames that are a multiple of this.
int64_t framesPerHash(double step);

}  // namespace bulwark::replay

#pragma once
// Scene components that declare walkable geometry and links for the navigation mesh.
#include <cstdint>

#include "engine/core/object.hpp"

namespace engine::nav {

// A walkable box (its top face), in the object's local space.
class NavFloor : public Component {
 public:
  Vec3 center{0.f};
  Vec3 size{1.f, 0.2f, 1.f};
  void awake() override;
};

// A walkable wedge rising from 0 at local -z to size.y at local +z.
class NavRamp : public Component {
 public:
  Vec3 center{0.f};
  Vec3 size{1.f, 1.f, 2.f};
  void awake() override;
};

// A link crossed off the mesh. Ends are in the object's local space, as declared in the scene.
class NavLink : public Component {
 public:
  Vec3 start{0.f};
  Vec3 end{0.f, 0.f, 1.f};
  bool bidirectional = true;
  float width = 0.f;  // 0: the agent's diameter
  int area = 0;       // free for game use; read back through the link's data
  Vec3 worldStart() const;
  Vec3 worldEnd() const;
  void awake() override;
};

}  // namespace engine::nav

#pragma once
// An agent that walks the navigation mesh toward a destination, turning toward its heading.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.hpp"
#include "engine/nav/nav_mesh.hpp"

class dtPathCorridor;

namespace engine::nav {

class NavLink;

// The link an agent stands on. Start and end are the link's declared ends (world space),
// not reordered by the direction of travel.
struct OffMeshLinkData {
  bool valid = false;
  Vec3 startPos{0.f};
  Vec3 endPos{0.f};
  WeakRef<NavLink> owner;
  NavLink* link() const { return owner.get(); }
};

class NavAgent : public Component {
 public:
  NavAgent();
  NavAgent(const NavAgent& other);  // settings only
  ~NavAgent() override;

  // Settings (scene fields).
  float speed = 3.5f;
  float angularSpeed = 120.f;  // degrees per second
  float acceleration = 8.f;
  float stoppingDistance = 0.f;
  float baseOffset = 0.f;  // height of the pivot above the mesh
  bool autoTraverseOffMeshLink = true;
  bool autoBraking = true;
  bool updatePosition = true;
  bool updateRotation = true;

  // Sets a new goal; false (and an error logged) when it is off the mesh or the agent is not on one.
  bool setDestination(const Vec3& target);
  Vec3 destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return false; }  // paths are found when asked for
  bool isPathPartial() const { return partial_; }
  void resetPath();

  bool isStopped() const { return stopped_; }
  void setIsStopped(bool stopped);

  // Distance left along the path (0 without a path).
  float remainingDistance() const;
  Vec3 velocity() const { return velocity_; }
  Vec3 nextPosition() const { return navPos_; }  // on the mesh, without base offset
  bool isOnNavMesh() const { return placed_; }

  bool isOnOffMeshLink() const { return onLink_; }
  const OffMeshLinkData& currentOffMeshLinkData() const { return linkData_; }
  // Ends the link the agent stands on; it continues from the link's far end.
  void completeOffMeshLink();

  // Moves the agent to the nearest mesh point; false (logged) when there is none near.
  bool warp(const Vec3& position);

  // One step (the navigation system calls it at the animate phase).
  void step(float dt);
  // The mesh was rebuilt or released (the system tells every agent, enabled or not): drop refs,
  // place again on the new mesh; a link crossing in progress goes on.
  void onMeshChanged();

  void onEnable() override;
  void onDisable() override;

 private:
  bool place(const Vec3& worldPos, bool logFailure);
  bool repath();
  void writeTransform();
  void beginLink(uint32_t linkPolyRef, const Vec3& travelStart, const Vec3& travelEnd);
  void finishLink();
  void resumeLinkOnNewMesh();
  void turnToward(const Vec3& dir, float dt);
  std::string describe() const;

  std::unique_ptr<dtPathCorridor> corridor_;
  const NavMesh* mesh_ = nullptr;
  bool placed_ = false;
  bool hasPath_ = false;
  bool partial_ = false;
  bool stopped_ = false;
  bool onLink_ = false;
  bool autoCrossing_ = false;
  Vec3 destination_{0.f};
  Vec3 navPos_{0.f};
  Vec3 written_{0.f};  // the transform position this agent last wrote
  Vec3 velocity_{0.f};
  float speedNow_ = 0.f;
  Vec3 linkTravelEnd_{0.f};
  OffMeshLinkData linkData_;
};

}  // namespace engine::nav

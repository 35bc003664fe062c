#pragma once
// A navigation mesh built with Recast from walkable geometry and queried with Detour.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/nav/nav_geometry.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine::nav {

using PolyRef = uint32_t;  // Detour's dtPolyRef as this package builds it (32-bit)

// Poly flags and areas of the meshes built here.
constexpr unsigned short kFlagWalk = 1;
constexpr unsigned short kFlagLink = 2;
constexpr unsigned char kAreaGround = 0;
constexpr unsigned char kAreaLink = 1;

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.f;
  float agentClimb = 0.4f;
  float agentSlope = 45.f;  // degrees
  float cellSize = 0.f;     // 0: radius / 2, grown when the grid would get too large
  float cellHeight = 0.f;   // 0: 0.1
  Vec3 sampleExtents{2.f, 4.f, 2.f};  // half size of the box searched around a point
  int maxSearchNodes = 4096;
};

// Corner flags of a straight path.
enum CornerFlags : unsigned char { kCornerStart = 1, kCornerEnd = 2, kCornerLink = 4 };

struct NavPath {
  bool found = false;    // a path exists (possibly partial)
  bool partial = false;  // the goal is not reachable; the path ends at the closest point
  std::vector<Vec3> corners;
  std::vector<unsigned char> flags;  // CornerFlags per corner
  std::vector<uint32_t> linkIds;     // user id of the link starting at a corner, else 0
  float length() const;
  void clear();
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds a single-tile mesh. Null with `error` set when the geometry gives no mesh.
  static std::unique_ptr<NavMesh> build(const NavGeometry& geometry, const std::vector<NavLinkDesc>& links,
                                        const NavBuildSettings& settings, std::string* error = nullptr);

  // Nearest point on the mesh within the sample extents (or `extents`); false when there is none.
  bool samplePosition(const Vec3& point, Vec3& out, PolyRef* ref = nullptr, const Vec3* extents = nullptr) const;
  // Straight path from `from` to `to`, both snapped to the mesh first. False when either end is off the mesh.
  bool findPath(const Vec3& from, const Vec3& to, NavPath& out) const;
  // User id of an off-mesh link poly (0 for ground polys).
  uint32_t linkUserId(PolyRef ref) const;

  const NavBuildSettings& settings() const { return settings_; }
  int polyCount() const { return polyCount_; }
  int linkCount() const { return linkCount_; }
  Vec3 boundsMin() const { return bmin_; }
  Vec3 boundsMax() const { return bmax_; }

  // Detour objects for agents and callers that query directly.
  dtNavMesh* detourMesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }
  const dtQueryFilter& filter() const { return *filter_; }

 private:
  NavMesh();
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
  NavBuildSettings settings_;
  int polyCount_ = 0;
  int linkCount_ = 0;
  Vec3 bmin_{0.f}, bmax_{0.f};
  // Scratch buffers for queries (single-threaded use).
  mutable std::vector<PolyRef> polys_;
  mutable std::vector<float> straight_;
  mutable std::vector<unsigned char> straightFlags_;
  mutable std::vector<PolyRef> straightRefs_;
};

}  // namespace engine::nav

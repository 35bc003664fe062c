/*
 * Turns triangles into a single-tile navigation mesh and answers nearest-point and path queries on
 * it. The build converts agent sizes from metres to voxel cells, runs the Recast stages in a fixed
 * order, then passes the polygons and the off-mesh links to Detour. A path query snaps both ends
 * to the mesh, finds a corridor of polygons and pulls it straight into corners. Queries share
 * scratch arrays that the build sizes last, so one mesh must not serve two queries at once.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

// Buffers of PolyRef are handed to Detour as dtPolyRef arrays, so both types must have the same
// size.
static_assert(sizeof(dtPolyRef) == sizeof(engine::nav::PolyRef), "this package builds 32-bit poly refs");

namespace engine::nav {
namespace {

// A longer corridor is cut off here, ends before the goal polygon and is therefore reported as
// partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr double kMaxGridCells = 4.0e6;  // keeps one tile's build time and 16-bit vertex range in hand

class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) {}
  std::string lastError;

 protected:
  // Keeps just the latest error text, which build() appends to the name of the stage that failed.
  void doLog(const rcLogCategory category, const char* msg, const int) override {
    if (category == RC_LOG_ERROR) lastError = msg;
  }
};

// Cells from metres with a small epsilon: 0.4 / 0.1 is not exact in float.
int cellsCeil(float metres, float cell) { return static_cast<int>(std::ceil(metres / cell - 1e-3f)); }
// Rounds down for climb, where the epsilon lifts a quotient such as 3.9999 to 4. Height and radius
// round up instead, so clearances are not understated: 2.0001 gives 2, but 2.3 gives 3.
int cellsFloor(float metres, float cell) { return static_cast<int>(std::floor(metres / cell + 1e-3f)); }

// Owns the intermediate results so that each return from build() frees them. Stages not reached
// leave null pointers, which Recast's free functions accept.
struct RecastObjects {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pm = nullptr;
  rcPolyMeshDetail* dm = nullptr;
  ~RecastObjects() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    rcFreePolyMeshDetail(dm);
  }
};

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// Zero for fewer than two corners. Corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7.
float NavPath::length() const {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

// The vectors keep their capacity, so reusing one NavPath for many queries saves allocations.
void NavPath::clear() {
  found = partial = false;
  corners.clear();
  flags.clear();
  linkIds.clear();
}

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {}

// The query points into the mesh, so it is freed first. Either may be null when build() gave up
// early, and Detour accepts that.
NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry& geo, const std::vector<NavLinkDesc>& links,
                                        const NavBuildSettings& s, std::string* error) {
  // rcCalcBounds reads the first vertex unconditionally, so empty input has to be turned away
  // before it.
  if (geo.empty()) {
    fail(error, "no walkable geometry");
    return nullptr;
  }
  BuildContext ctx;
  rcConfig cfg{};
  rcCalcBounds(geo.verts.data(), geo.vertexCount(), cfg.bmin, cfg.bmax);
  // A radius of 0.5 gives cells of 0.25; a radius of 0.05 would give 0.025 and is held at 0.05.
  cfg.cs = s.cellSize > 0 ? s.cellSize : std::max(0.05f, s.agentRadius * 0.5f);
  cfg.ch = s.cellHeight > 0 ? s.cellHeight : 0.1f;
  const float spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
  // Grows the cells until the grid fits the cap. 1000 by 1000 metres at 0.25 would be 16 million
  // cells, so the size becomes sqrt(1000000 / 4000000) = 0.5. This must come before the
  // conversions below, which divide by the final cell size.
  if (double(spanX / cfg.cs) * double(spanZ / cfg.cs) > kMaxGridCells)
    cfg.cs = static_cast<float>(std::sqrt(double(spanX) * spanZ / kMaxGridCells));
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  cfg.walkableSlopeAngle = s.agentSlope;
  // From here agent sizes are in cells. The default settings give height 2 / 0.1 = 20, climb 0.4 /
  // 0.1 = 4 and radius 0.5 / 0.25 = 2.
  cfg.walkableHeight = cellsCeil(s.agentHeight, cfg.ch);
  cfg.walkableClimb = cellsFloor(s.agentClimb, cfg.ch);
  cfg.walkableRadius = cellsCeil(s.agentRadius, cfg.cs);
  cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas are counted in cells, so their real size follows the cell size: 64 cells of 0.25
  // cover 4 square metres. Isolated islands smaller than that are dropped.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = std::max(0.9f, cfg.cs * 6.f);
  cfg.detailSampleMaxError = cfg.ch;

  // Must live until dtCreateNavMeshData returns, because the parameters below point into its
  // arrays.
  RecastObjects r;
  std::string why;
  // Runs at once; the first stage to fail ends it and leaves its name in why.
  auto ok = [&]() -> bool {
    const int nv = geo.vertexCount(), nt = geo.triangleCount();
    r.hf = rcAllocHeightfield();
    if (!r.hf || !rcCreateHeightfield(&ctx, *r.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
      return fail(&why, "heightfield");
    // Triangles within the slope limit are marked walkable and the others stay null. They are
    // rasterised all the same, so walls and undersides still block the space they fill.
    std::vector<unsigned char> areas(nt, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nv, geo.tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nv, geo.tris.data(), areas.data(), nt, *r.hf, cfg.walkableClimb))
      return fail(&why, "rasterise");
    // These filters change the solid spans, so they have to run before the compact heightfield is
    // made from them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.hf);
    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.hf, *r.chf))
      return fail(&why, "compact heightfield");
    // Pulls the walkable area in by the agent's radius, so a path may treat the agent as a point.
    // A strip narrower than the agent disappears: 0.8 wide with a radius of 0.5 leaves nothing.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return fail(&why, "erode");
    // The region step partitions the surface by this distance field and cannot run without it.
    if (!rcBuildDistanceField(&ctx, *r.chf)) return fail(&why, "distance field");
    if (!rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail(&why, "regions");
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
      return fail(&why, "contours");
    r.pm = rcAllocPolyMesh();
    if (!r.pm || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pm)) return fail(&why, "poly mesh");
    r.dm = rcAllocPolyMeshDetail();
    if (!r.dm || !rcBuildPolyMeshDetail(&ctx, *r.pm, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dm))
      return fail(&why, "detail mesh");
    return true;
  }();
  if (!ok) {
    fail(error, "Recast failed at " + why + (ctx.lastError.empty() ? "" : ": " + ctx.lastError));
    return nullptr;
  }
  // Recast can succeed and still produce nothing, for example when each triangle is too steep or
  // erosion removed the whole area.
  if (r.pm->npolys == 0) {
    fail(error, "the geometry has no walkable surface for this agent");
    return nullptr;
  }
  // Polygons store vertex indices in 16 bits, with 0xffff reserved to mean no vertex.
  if (r.pm->nverts >= 0xffff) {
    fail(error, "too many vertices for one tile");
    return nullptr;
  }
  for (int i = 0; i < r.pm->npolys; ++i) {
    // Recast leaves flags at 0, which no query filter accepts.
    r.pm->areas[i] = kAreaGround;
    r.pm->flags[i] = kFlagWalk;
  }

  // Parallel arrays: entry i in each describes link i, with six floats per link in omVerts. Detour
  // reads them through raw pointers, so they must outlive the create call.
  std::vector<float> omVerts;
  std::vector<float> omRad;
  std::vector<unsigned short> omFlags;
  std::vector<unsigned char> omAreas, omDir;
  std::vector<unsigned int> omIds;
  for (const auto& l : links) {
    omVerts.insert(omVerts.end(), {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z});
    // The mesh edge is only accurate to about a cell, so a smaller search radius could miss it.
    omRad.push_back(std::max(l.radius, cfg.cs));
    omFlags.push_back(kFlagLink);
    omAreas.push_back(kAreaLink);
    omDir.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    omIds.push_back(l.userId);
  }

  dtNavMeshCreateParams p{};
  p.verts = r.pm->verts;
  p.vertCount = r.pm->nverts;
  p.polys = r.pm->polys;
  p.polyAreas = r.pm->areas;
  p.polyFlags = r.pm->flags;
  p.polyCount = r.pm->npolys;
  p.nvp = r.pm->nvp;
  p.detailMeshes = r.dm->meshes;
  p.detailVerts = r.dm->verts;
  p.detailVertsCount = r.dm->nverts;
  p.detailTris = r.dm->tris;
  p.detailTriCount = r.dm->ntris;
  if (!links.empty()) {
    p.offMeshConVerts = omVerts.data();
    p.offMeshConRad = omRad.data();
    p.offMeshConFlags = omFlags.data();
    p.offMeshConAreas = omAreas.data();
    p.offMeshConDir = omDir.data();
    p.offMeshConUserID = omIds.data();
    p.offMeshConCount = static_cast<int>(links.size());
  }
  // Detour wants these in metres, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentClimb;
  rcVcopy(p.bmin, r.pm->bmin);
  rcVcopy(p.bmax, r.pm->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    fail(error, "Detour could not create the mesh data");
    return nullptr;
  }
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = s;
  mesh->polyCount_ = r.pm->npolys;
  mesh->linkCount_ = static_cast<int>(links.size());
  mesh->bmin_ = Vec3(r.pm->bmin[0], r.pm->bmin[1], r.pm->bmin[2]);
  mesh->bmax_ = Vec3(r.pm->bmax[0], r.pm->bmax[1], r.pm->bmax[2]);
  mesh->mesh_ = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA a successful init makes the mesh the owner of data.
  if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // still ours when init fails
    fail(error, "Detour could not initialise the mesh");
    return nullptr;
  }
  mesh->query_ = dtAllocNavMeshQuery();
  if (!mesh->query_ || dtStatusFailed(mesh->query_->init(mesh->mesh_, s.maxSearchNodes))) {
    fail(error, "Detour could not initialise the query");
    return nullptr;
  }
  // A polygon is usable when it has at least one included flag and no excluded one, so ground and
  // links both pass. Equal area costs make a metre of link as dear as a metre of ground.
  mesh->filter_->setIncludeFlags(kFlagWalk | kFlagLink);
  mesh->filter_->setExcludeFlags(0);
  mesh->filter_->setAreaCost(kAreaGround, 1.f);
  mesh->filter_->setAreaCost(kAreaLink, 1.f);
  mesh->polys_.resize(kMaxPathPolys);
  mesh->straight_.resize(kMaxCorners * 3);
  mesh->straightFlags_.resize(kMaxCorners);
  mesh->straightRefs_.resize(kMaxCorners);
  return mesh;
}

// Detour reports success with a zero reference when nothing lies in the box, so both the status
// and the reference are tested. On false, out is left untouched.
bool NavMesh::samplePosition(const Vec3& point, Vec3& out, PolyRef* ref, const Vec3* extents) const {
  const Vec3 ext = extents ? *extents : settings_.sampleExtents;
  dtPolyRef found = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(&point.x, &ext.x, filter_.get(), &found, nearest)) || !found)
    return false;
  out = Vec3(nearest[0], nearest[1], nearest[2]);
  if (ref) *ref = found;
  return true;
}

// Clears out first, so a false return leaves an empty path and no remains of an earlier one.
bool NavMesh::findPath(const Vec3& from, const Vec3& to, NavPath& out) const {
  out.clear();
  dtPolyRef startRef = 0, endRef = 0;
  float startPos[3], endPos[3];
  const float* ext = &settings_.sampleExtents.x;
  if (dtStatusFailed(query_->findNearestPoly(&from.x, ext, filter_.get(), &startRef, startPos)) || !startRef)
    return false;
  if (dtStatusFailed(query_->findNearestPoly(&to.x, ext, filter_.get(), &endRef, endPos)) || !endRef) return false;
  int npolys = 0;
  dtStatus st = query_->findPath(startRef, endRef, startPos, endPos, filter_.get(), polys_.data(), &npolys,
                                 static_cast<int>(polys_.size()));
  if (dtStatusFailed(st) || npolys == 0) return false;
  // The last polygon differs from the goal's when the goal is cut off, or when the search ran out
  // of nodes or buffer.
  out.partial = polys_[npolys - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
  // Moves the end onto the last polygon reached, since straightening needs an end point inside the
  // corridor.
  if (polys_[npolys - 1] != endRef) query_->closestPointOnPoly(polys_[npolys - 1], endPos, endPos, nullptr);
  int n = 0;
  st = query_->findStraightPath(startPos, endPos, polys_.data(), npolys, straight_.data(), straightFlags_.data(),
                                straightRefs_.data(), &n, kMaxCorners, 0);
  if (dtStatusFailed(st) || n == 0) return false;
  out.found = true;
  out.corners.resize(n);
  out.flags.resize(n);
  out.linkIds.resize(n);
  for (int i = 0; i < n; ++i) {
    out.corners[i] = Vec3(straight_[i * 3], straight_[i * 3 + 1], straight_[i * 3 + 2]);
    const unsigned char f = straightFlags_[i];
    unsigned char mine = 0;
    if (f & DT_STRAIGHTPATH_START) mine |= kCornerStart;
    if (f & DT_STRAIGHTPATH_END) mine |= kCornerEnd;
    uint32_t id = 0;
    if (f & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
      mine |= kCornerLink;
      // The reference stored with a corner is the polygon entered there, which at this corner is
      // the link itself.
      id = linkUserId(straightRefs_[i]);
    }
    out.flags[i] = mine;
    out.linkIds[i] = id;
  }
  return true;
}

// Detour returns null for a ground polygon, so 0 has to stay free as a link id.
uint32_t NavMesh::linkUserId(PolyRef ref) const {
  const dtOffMeshConnection* con = mesh_->getOffMeshConnectionByRef(ref);
  return con ? con->userId : 0;
}

}  // namespace engine::nav

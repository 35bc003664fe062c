/*
 * Moves an agent over a navigation mesh by steering along a Detour path corridor. setDestination()
 * snaps the goal to the mesh and repath() fills the corridor from it; step() then follows the
 * corridor's corners, crosses links and writes the transform. navPos_ is the point on the mesh,
 * and the transform sits baseOffset above it. place() has to succeed before repath(), which
 * searches from the corridor's first polygon. A mesh change, a warp or a transform moved from
 * outside therefore goes through place() and then rebuilds the path to the kept destination_.
 */
#include "engine/nav/nav_agent.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/nav/nav_components.hpp"
#include "engine/nav/nav_system.hpp"

namespace engine::nav {
namespace {

constexpr int kCorridorPolys = 1024;
constexpr int kCorners = 4;
constexpr float kArriveEpsilon = 1e-3f;

float dist2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
Vec3 toVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

std::string fmt(const Vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

}  // namespace

NavAgent::NavAgent() : corridor_(std::make_unique<dtPathCorridor>()) { corridor_->init(kCorridorPolys); }

// Copies the settings and the stopped flag. The copy gets a corridor of its own and starts
// unplaced, without a path or destination.
NavAgent::NavAgent(const NavAgent& o)
    : Component(o),
      speed(o.speed),
      angularSpeed(o.angularSpeed),
      acceleration(o.acceleration),
      stoppingDistance(o.stoppingDistance),
      baseOffset(o.baseOffset),
      autoTraverseOffMeshLink(o.autoTraverseOffMeshLink),
      autoBraking(o.autoBraking),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation),
      corridor_(std::make_unique<dtPathCorridor>()),
      stopped_(o.stopped_) {
  corridor_->init(kCorridorPolys);
}

NavAgent::~NavAgent() {
  if (NavSystem* s = NavSystem::existing()) s->removeAgent(this);
}

std::string NavAgent::describe() const { return attached() ? "'" + object().name() + "'" : "(detached agent)"; }

// Placement may fail quietly here: step() tries again while updatePosition is set, and
// setDestination() tries too.
void NavAgent::onEnable() {
  NavSystem& sys = NavSystem::get();
  sys.addAgent(this);
  mesh_ = sys.mesh();
  placed_ = false;
  if (mesh_ && place(transform().position(), false)) writeTransform();
}

void NavAgent::onDisable() {
  // Stays known to the system, so a mesh rebuilt or released meanwhile is let go of here too.
  placed_ = hasPath_ = onLink_ = autoCrossing_ = false;
  linkData_ = {};
  velocity_ = Vec3(0.f);
  speedNow_ = 0.f;
}

// hasPath_ survives a missing mesh or a failed placement, so the walk to destination_ can resume
// once the agent is placed again.
void NavAgent::onMeshChanged() {
  NavSystem* sys = NavSystem::existing();
  mesh_ = sys ? sys->mesh() : nullptr;
  const bool crossing = onLink_;
  placed_ = false;
  velocity_ = Vec3(0.f);
  if (!mesh_ || !attached() || !isActiveAndEnabled()) {
    onLink_ = autoCrossing_ = false;
    linkData_ = {};
    return;
  }
  // Handled before place(), because an agent in mid-crossing may be far from the mesh or nearer to
  // the side it left.
  if (crossing) {
    resumeLinkOnNewMesh();
    return;
  }
  if (!place(transform().position(), false)) return;
  writeTransform();
  if (hasPath_ && !repath()) hasPath_ = false;
}

void NavAgent::resumeLinkOnNewMesh() {
  // The crossing goes on toward its far end, found again on the new mesh; where that end is gone
  // the crossing completes there. Either way the agent never falls back to where it started.
  if (NavLink* link = linkData_.link()) {
    linkData_.startPos = link->worldStart();
    linkData_.endPos = link->worldEnd();
  }
  Vec3 farEnd;
  PolyRef ref = 0;
  if (mesh_->samplePosition(linkTravelEnd_, farEnd, &ref)) {
    // The corridor waits at the far end while navPos_ stays in mid-crossing: finishLink() takes
    // its position from the corridor, and repath() searches from there.
    corridor_->reset(ref, &farEnd.x);
    linkTravelEnd_ = farEnd;
    placed_ = true;
    if (hasPath_ && !repath()) hasPath_ = false;
    return;
  }
  onLink_ = autoCrossing_ = false;
  linkData_ = {};
  navPos_ = linkTravelEnd_;
  writeTransform();
  // place() expects a pivot position and subtracts baseOffset, so it is added here first.
  if (!place(linkTravelEnd_ + Vec3(0.f, baseOffset, 0.f), false)) return;
  writeTransform();
  if (hasPath_ && !repath()) hasPath_ = false;
}

// Takes a pivot position: with baseOffset 1, a pivot at height 3 samples the mesh around height 2.
// Success resets the corridor to a single polygon, so a caller with a path must repath(). The
// transform is left to the caller. On failure the agent stays unplaced.
bool NavAgent::place(const Vec3& worldPos, bool logFailure) {
  placed_ = false;
  if (!mesh_) return false;
  const Vec3 foot = worldPos - Vec3(0.f, baseOffset, 0.f);
  Vec3 nearest;
  PolyRef ref = 0;
  if (!mesh_->samplePosition(foot, nearest, &ref)) {
    if (logFailure) log::error("[NavAgent] " + describe() + " at " + fmt(worldPos) + " is not on the navigation mesh");
    return false;
  }
  corridor_->reset(ref, &nearest.x);
  navPos_ = nearest;
  placed_ = true;
  return true;
}

bool NavAgent::repath() {
  if (!mesh_ || !placed_) return false;
  PolyRef endRef = 0;
  Vec3 end;
  if (!mesh_->samplePosition(destination_, end, &endRef)) return false;
  std::array<dtPolyRef, kCorridorPolys> polys;
  int n = 0;
  const float* start = corridor_->getPos();
  // One polygon less than the capacity, because setCorridor() requires a path shorter than the
  // corridor's maximum.
  dtStatus st = mesh_->query()->findPath(corridor_->getFirstPoly(), endRef, start, &end.x, &mesh_->filter(),
                                         polys.data(), &n, kCorridorPolys - 1);
  if (dtStatusFailed(st) || n == 0) return false;
  // For an unreachable goal findPath() still succeeds with a route to the polygon nearest to it,
  // so a different last polygon marks a partial path. The target is then pulled onto that last
  // polygon.
  partial_ = polys[n - 1] != endRef;
  if (partial_) mesh_->query()->closestPointOnPoly(polys[n - 1], &end.x, &end.x, nullptr);
  corridor_->setCorridor(&end.x, polys.data(), n);
  hasPath_ = true;
  return true;
}

bool NavAgent::setDestination(const Vec3& target) {
  if (!attached() || !isActiveAndEnabled()) {
    log::error("[NavAgent] Can't set a destination for " + describe() + ": the agent is not enabled");
    return false;
  }
  if (!mesh_) {
    log::error("[NavAgent] Can't set a destination for " + describe() + ": there is no navigation mesh");
    return false;
  }
  if (!placed_ && !place(transform().position(), true)) return false;
  Vec3 snapped;
  if (!mesh_->samplePosition(target, snapped)) {
    log::error("[NavAgent] Can't set destination " + fmt(target) + " for " + describe() +
               ": it is off the navigation mesh");
    return false;
  }
  // repath() reads destination_, so the new goal goes in before the search and the old one comes
  // back if it fails. The corridor is untouched by a failed search, so the former path goes on.
  const Vec3 previous = destination_;
  const bool hadPath = hasPath_;
  destination_ = snapped;
  if (!repath()) {
    destination_ = previous;
    hasPath_ = hadPath;
    log::error("[NavAgent] Can't find a path for " + describe() + " to " + fmt(target));
    return false;
  }
  return true;
}

void NavAgent::resetPath() {
  hasPath_ = partial_ = false;
  velocity_ = Vec3(0.f);
  speedNow_ = 0.f;
  // On a link the corridor already stands at the far end, while navPos_ is still on the way there,
  // so it is left alone.
  if (placed_ && !onLink_) corridor_->reset(corridor_->getFirstPoly(), &navPos_.x);
}

void NavAgent::setIsStopped(bool stopped) {
  stopped_ = stopped;
  if (stopped) {
    velocity_ = Vec3(0.f);
    speedNow_ = 0.f;
  }
}

// Sums the straight-path segments, up to 256 points. On a link the gap to the corridor's start is
// added: 2 left to the far end and 5 beyond give 7. If no straight path is found, the direct
// distance to the target stands in.
float NavAgent::remainingDistance() const {
  if (!hasPath_ || !mesh_ || !placed_) return 0.f;
  std::array<float, 256 * 3> pts;
  int n = 0;
  const dtStatus st =
      mesh_->query()->findStraightPath(corridor_->getPos(), corridor_->getTarget(), corridor_->getPath(),
                                       corridor_->getPathCount(), pts.data(), nullptr, nullptr, &n, 256, 0);
  float sum = onLink_ ? glm::distance(navPos_, toVec(corridor_->getPos())) : 0.f;
  if (dtStatusFailed(st) || n == 0) return sum + glm::distance(toVec(corridor_->getPos()), toVec(corridor_->getTarget()));
  for (int i = 1; i < n; ++i) sum += glm::distance(toVec(&pts[(i - 1) * 3]), toVec(&pts[i * 3]));
  return sum;
}

bool NavAgent::warp(const Vec3& position) {
  if (!mesh_) {
    log::error("[NavAgent] Can't warp " + describe() + ": there is no navigation mesh");
    return false;
  }
  // Sampled before any state is dropped, so a failed warp leaves the link crossing and the path in
  // place.
  if (!mesh_->samplePosition(position - Vec3(0.f, baseOffset, 0.f), navPos_)) {
    log::error("[NavAgent] Can't warp " + describe() + " to " + fmt(position) + ": it is off the navigation mesh");
    return false;
  }
  onLink_ = autoCrossing_ = false;
  linkData_ = {};
  place(position, false);
  writeTransform();
  velocity_ = Vec3(0.f);
  speedNow_ = 0.f;
  if (hasPath_ && !repath()) hasPath_ = false;
  return true;
}

void NavAgent::writeTransform() {
  if (!updatePosition) return;
  transform().setPosition(navPos_ + Vec3(0.f, baseOffset, 0.f));
  // Read back instead of reusing the value set: under a parent the round trip through the local
  // pose can round, and step() would take the difference for an outside move.
  written_ = transform().position();
}

// Height is dropped so the agent stays upright. At 120 degrees per second and a dt of 0.02 it
// turns at most 2.4 degrees.
void NavAgent::turnToward(const Vec3& dir, float dt) {
  if (!updateRotation) return;
  const Vec3 flat(dir.x, 0.f, dir.z);
  if (glm::length(flat) < 1e-4f) return;
  const Quat target = math::lookRotation(flat);
  transform().setRotation(math::rotateTowards(transform().rotation(), target, angularSpeed * dt));
}

void NavAgent::beginLink(uint32_t linkRef, const Vec3& travelStart, const Vec3& travelEnd) {
  onLink_ = true;
  velocity_ = Vec3(0.f);
  speedNow_ = 0.f;
  // Movement uses this end, since linkData_ may take the link's declared ends, which are reversed
  // when travelling from end to start.
  linkTravelEnd_ = travelEnd;
  linkData_ = {};
  linkData_.valid = true;
  linkData_.startPos = travelStart;
  linkData_.endPos = travelEnd;
  if (NavSystem* sys = NavSystem::existing())
    if (NavLink* link = sys->linkFor(mesh_->linkUserId(linkRef))) {
      linkData_.owner = link;
      linkData_.startPos = link->worldStart();
      linkData_.endPos = link->worldEnd();
    }
  // Read once per link: changing the setting during a crossing takes effect at the next link.
  autoCrossing_ = autoTraverseOffMeshLink;
}

void NavAgent::completeOffMeshLink() {
  if (onLink_) finishLink();
}

void NavAgent::finishLink() {
  onLink_ = autoCrossing_ = false;
  linkData_ = {};
  navPos_ = toVec(corridor_->getPos());  // the corridor already stands past the link
  // Also refreshes written_, so a position the game set while carrying the agent is not adopted by
  // the next step().
  writeTransform();
}

void NavAgent::step(float dt) {
  if (!mesh_ || dt <= 0.f) {
    velocity_ = Vec3(0.f);
    return;
  }
  if (onLink_ && !autoCrossing_) {
    velocity_ = Vec3(0.f);  // the game carries it across
    return;
  }
  // Skipped during an automatic crossing, where sampling the mesh could pull the agent off its
  // line.
  if (!autoCrossing_ && updatePosition) {
    // Adopt a position written from outside (or place the agent for the first time).
    const Vec3 tp = transform().position();
    if (!placed_ || glm::distance(tp, written_) > 1e-5f) {
      if (!place(tp, false)) {
        velocity_ = Vec3(0.f);
        return;
      }
      writeTransform();
      if (hasPath_ && !repath()) hasPath_ = false;
    }
  }
  if (!placed_) return;

  dtNavMeshQuery* q = mesh_->query();
  const dtQueryFilter* f = &mesh_->filter();
  const Vec3 before = navPos_;

  if (autoCrossing_) {
    if (stopped_) {
      velocity_ = Vec3(0.f);
      return;
    }
    // Crosses in a straight line at full speed, without acceleration: 3.5 at a dt of 0.02 moves
    // 0.07 per step.
    navPos_ = math::moveTowards(navPos_, linkTravelEnd_, speed * dt);
    velocity_ = (navPos_ - before) / dt;
    writeTransform();
    if (glm::distance(navPos_, linkTravelEnd_) < kArriveEpsilon) finishLink();
    return;
  }
  if (!hasPath_ || stopped_) {
    velocity_ = Vec3(0.f);
    speedNow_ = 0.f;
    return;
  }

  float cv[kCorners * 3];
  unsigned char cf[kCorners];
  dtPolyRef cr[kCorners];
  const int nc = corridor_->findCorners(cv, cf, cr, kCorners, q, f);
  if (nc == 0) {
    velocity_ = Vec3(0.f);
    speedNow_ = 0.f;
    return;
  }
  const Vec3 c0 = toVec(cv);
  const float d0 = dist2D(navPos_, c0);
  // With the goal beyond the corners fetched, `ahead` covers just part of the path, so braking and
  // stopping wait until the end is among them.
  const bool endVisible = (cf[nc - 1] & DT_STRAIGHTPATH_END) != 0;
  float ahead = d0;
  for (int i = 1; i < nc; ++i) ahead += dist2D(toVec(&cv[(i - 1) * 3]), toVec(&cv[i * 3]));

  // A radius of 0.5 gives 0.25; a radius of 0.2 would give 0.1 and is raised to 0.15.
  const float trigger = std::max(0.15f, mesh_->settings().agentRadius * 0.5f);
  if ((cf[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) && d0 <= trigger) {
    dtPolyRef refs[2];
    float s[3], e[3];
    if (corridor_->moveOverOffmeshConnection(cr[0], refs, s, e, q)) {
      beginLink(refs[1], toVec(s), toVec(e));
      return;
    }
  }
  if (endVisible && ahead <= stoppingDistance + kArriveEpsilon) {
    velocity_ = Vec3(0.f);
    speedNow_ = 0.f;
    return;
  }
  float desired = speed;
  // The speed from which the remaining distance suffices to stop, sqrt(2ad): with acceleration 8,
  // 0.25 left allows 2, while 1 left allows 4 and a speed of 3.5 stays uncut.
  if (autoBraking && endVisible)
    desired = std::min(desired, std::sqrt(2.f * acceleration * std::max(0.f, ahead - stoppingDistance)));
  speedNow_ = math::moveTowards(speedNow_, desired, std::max(acceleration, 1e-3f) * dt);
  float len = speedNow_ * dt;
  if (endVisible) len = std::min(len, ahead - stoppingDistance);
  // A link entrance or the goal must not be overshot; an ordinary corner may be, as the corridor
  // keeps the result on the mesh.
  if (cf[0] & (DT_STRAIGHTPATH_OFFMESH_CONNECTION | DT_STRAIGHTPATH_END)) len = std::min(len, d0);
  Vec3 dir(c0.x - navPos_.x, 0.f, c0.z - navPos_.z);
  if (glm::length(dir) > 1e-6f) dir = glm::normalize(dir);
  const Vec3 target = navPos_ + dir * len;
  corridor_->movePosition(&target.x, q, f);
  // The corridor's answer replaces the target: it may have slid along an edge, and it supplies the
  // height that the flat `dir` lacks.
  navPos_ = toVec(corridor_->getPos());
  velocity_ = (navPos_ - before) / dt;
  writeTransform();
  turnToward(dir, dt);
}

}  // namespace engine::nav

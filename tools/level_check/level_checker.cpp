/*
 * Checks one level scene in two passes and returns what is wrong with it as a list of faults. The
 * first pass follows the file references in the scene's JSON without an engine, and any fault
 * there ends the check, since the second pass needs a scene that can be built. The second pass
 * loads the scene into a headless engine and measures the built objects against the navigation
 * mesh. Its steps run in a fixed order because they share state: the route is sampled first, the
 * triggers then record where the knight stops for an enemy, and the enemies are finally tested
 * against those stops.
 */
#include "level_checker.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

#include "ecs/utils/screen_variables.hpp"
#include "ecs/views/distance_trigger_view.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/animator_controller.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_components.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_system.hpp"
#include "game/combat/npc/npc_view.hpp"
#include "main/game_types.hpp"

namespace tools::level_check {

namespace fs = std::filesystem;

std::string Fault::Text() const {
  std::string out = "[LevelChecker] " + Level + ": '" + Object + "': " + Kind;
  if (!Detail.empty()) out += ": " + Detail;
  return out;
}

namespace {

constexpr float ROUTE_STEP = 0.1f;       // route samples for the trigger and enemy checks
constexpr float FINISH_RADIUS = 1.5f;    // the level is complete this close to "PlayerFinish"
constexpr float ARRIVAL_SLACK = 0.5f;    // an enemy's path may end this short of the knight
constexpr int ATTACK_VALUES = 4;         // the enemies pick an attack value in [0, 4)
constexpr int MAX_NESTING = 256;         // as the engine's asset store
const engine::Vec3 CONFETTI_AT{0.f, 1.f, 0.f};

// Used for messages only; the checks compare unrounded values. A distance of 3.004 against a limit
// of 3 is therefore a fault although both print as "3.00".
std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// ------------------------------------------------------------------ referenced files
// Keys whose text names a file under the assets folder, and the fault when it is missing.
struct RefKind {
  const char* Key;
  const char* Missing;
  bool Descend;  // the file may refer to more files
};
// Materials and clips are tested for existence only. The other kinds are opened and searched for
// further references.
constexpr RefKind REF_KINDS[] = {
    {"template", "missing template", true},     {"material", "missing material", false},
    {"controller", "missing controller", true}, {"clip", "missing clip", false},
    {"prefabs", "missing catalogue", true},
};

// ScanFile and Walk call each other: Walk finds a reference, ScanFile opens it and walks its
// contents. The faults vector is held by reference and must outlive the scanner.
class RefScanner {
 public:
  RefScanner(fs::path assets, std::string level, std::vector<Fault>& faults)
      : _assets(std::move(assets)), _level(std::move(level)), _faults(faults) {}

  // Reads a file under the assets folder; false (with a fault) when it is not JSON.
  void ScanFile(const std::string& rel, const std::string& owner) {
    // Marking the file before it is read ends the recursion when files refer to each other in a
    // circle. It also means that a file shared by several objects is scanned once, and its faults
    // name the object that reached it first.
    if (!_seen.insert(rel).second) return;
    std::ifstream in(_assets / rel);
    // With exceptions turned off, bad JSON yields a discarded value. A file that can't be opened
    // reads as empty input and ends up the same way.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
      _faults.push_back({_level, owner, "unreadable file", rel});
      return;
    }
    Walk(doc, owner);
  }

 private:
  // "npc/guard" becomes "npc/guard.json", while a path that already has an extension is left
  // alone.
  static std::string FileOf(const std::string& path) {
    return fs::path(path).has_extension() ? path : path + ".json";
  }

  // The owner is passed by value, so a name picked up in one object applies to that object and
  // what lies inside it, not to its siblings. Nesting starts again at 0 for each file.
  void Walk(const nlohmann::json& j, std::string owner, int nesting = 0) {
    // The engine refuses files nested deeper than this; the walk stops there rather than overflow.
    if (nesting > MAX_NESTING) {
      // Reported once per scan, since a deep file may reach the limit along many branches.
      if (!_tooDeep) _faults.push_back({_level, owner, "unreadable file", "nested deeper than the engine reads"});
      _tooDeep = true;
      return;
    }
    if (j.is_array()) {
      for (const auto& e : j) Walk(e, owner, nesting + 1);
      return;
    }
    if (!j.is_object()) return;
    // A scene object names what it refers to; everything inside a template keeps the level's object.
    if (_depth == 0 && j.contains("name") && j["name"].is_string() &&
        (j.contains("components") || j.contains("children") || j.contains("template") || j.contains("transform")))
      owner = j["name"].get<std::string>();
    for (const auto& [key, value] : j.items()) {
      // Points into the static table, so it stays valid after the loop.
      const RefKind* kind = nullptr;
      for (const auto& k : REF_KINDS)
        if (key == k.Key) kind = &k;
      // A reference key whose value is not a string falls through and is walked like other data.
      if (kind && value.is_string()) {
        const std::string rel = FileOf(value.get<std::string>());
        // A folder of that name counts as missing too. The fault quotes the path as the JSON has
        // it, without an added extension.
        if (!fs::is_regular_file(_assets / rel)) {
          _faults.push_back({_level, owner, kind->Missing, value.get<std::string>()});
        } else if (kind->Descend) {
          // Above 0 the walk is inside a referenced file, where names no longer replace the owner.
          // A clip missing deep in a template is thus reported against the level object that uses
          // the template.
          ++_depth;
          ScanFile(rel, owner);
          --_depth;
        }
        continue;
      }
      Walk(value, owner, nesting + 1);
    }
  }

  fs::path _assets;
  std::string _level;
  std::vector<Fault>& _faults;
  std::set<std::string> _seen;
  int _depth = 0;
  bool _tooDeep = false;
};

// ------------------------------------------------------------------ the built scene
class SceneChecker {
 public:
  SceneChecker(std::string level, std::vector<Fault>& faults) : _level(std::move(level)), _faults(faults) {}

  void Run(engine::Engine& eng) {
    // The scene must be loaded before Run is called, as the mesh is taken from the navigation
    // system's current state. Every later check measures against it, so without one there is
    // nothing more to test.
    _mesh = engine::nav::currentMesh();
    if (!_mesh) {
      Add("navigation", "no navigation mesh", "the scene has no walkable geometry");
      return;
    }
    CheckPoints(eng);
    CheckLinks(eng);
    CheckTriggers(eng);
    CheckEnemies(eng);
  }

 private:
  void Add(const std::string& object, const std::string& kind, const std::string& detail = {}) {
    _faults.push_back({_level, object, kind, detail});
  }

  // Leaves the route empty whenever it returns early. The trigger check and the enemy walk check
  // skip themselves on an empty route, so one broken point does not set off a string of follow-up
  // faults.
  void CheckPoints(engine::Engine& eng) {
    auto* sv = eng.scenes().findObjectOfType<ecs::utils::ScreenVariables>(true);
    if (!sv) {
      Add("ScreenVariables", "missing scene points", "no ScreenVariables component");
      return;
    }
    using SV = ecs::utils::ScreenVariables;
    engine::Transform* start = sv->FindTransformPoint(SV::PLAYER_START);
    engine::Transform* finish = sv->FindTransformPoint(SV::PLAYER_FINISH);
    for (const char* key : {SV::PLAYER_START, SV::PLAYER_FINISH, SV::CAMERA_PRE_START})
      if (!sv->FindTransformPoint(key)) Add(key, "missing scene point", "ScreenVariables has no point named so");
    // The loop above has already reported whichever point is absent. A missing camera point is
    // reported as well but does not stop the route check.
    if (!start || !finish) return;
    const engine::Vec3 f = finish->position();
    if (engine::math::distance(f, CONFETTI_AT) > CONFETTI_REACH)
      Add(SV::PLAYER_FINISH, "finish far from the confetti",
          Fixed(engine::math::distance(f, CONFETTI_AT)) + " units from (0, 1, 0), at most " + Fixed(CONFETTI_REACH));
    engine::nav::NavPath path;
    const bool found = _mesh->findPath(start->position(), f, path);
    if (!found || path.corners.empty()) {
      Add(SV::PLAYER_FINISH, "unreachable finish", "PlayerStart or PlayerFinish is off the navigation mesh");
      return;
    }
    // A path can be found and still end short of the finish, so the distance from its last corner
    // decides.
    const float shortBy = engine::math::distance(path.corners.back(), f);
    if (shortBy > FINISH_RADIUS) {
      Add(SV::PLAYER_FINISH, "unreachable finish",
          "the route from PlayerStart ends " + Fixed(shortBy) + " units short of it");
      return;
    }
    // Samples along the route, link crossings included (their ends are corners).
    for (size_t i = 0; i + 1 < path.corners.size(); ++i) {
      const engine::Vec3 a = path.corners[i], b = path.corners[i + 1];
      // A 0.25 unit segment gets 3 samples, at 0, 1/3 and 2/3 of its length; its end is the first
      // sample of the next segment. The minimum of 1 avoids dividing by zero when two corners
      // coincide.
      const int n = std::max(1, static_cast<int>(std::ceil(engine::math::distance(a, b) / ROUTE_STEP)));
      const bool link = i < path.flags.size() && (path.flags[i] & engine::nav::kCornerLink);
      for (int k = 0; k < n; ++k) {
        _route.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
        // The first sample is the link's starting corner, which still counts as off the link. This
        // list must grow in step with _route, because the trigger check uses one index for both.
        _onLink.push_back(link && k > 0);
      }
    }
    // The segments leave out their end point, so the last corner is added here.
    _route.push_back(path.corners.back());
    _onLink.push_back(false);
  }

  void CheckLinks(engine::Engine& eng) {
    const float radius = _mesh->settings().agentRadius, climb = _mesh->settings().agentClimb;
    for (auto* link : eng.scenes().findObjectsOfType<engine::nav::NavLink>(true)) {
      // Half the link's width or the agent's radius, whichever is larger, plus a small margin. A
      // width of 2 with a radius of 0.4 gives 1.05; a width of 0.5 gives 0.45.
      const float reach = std::max(link->width / 2.f, radius) + 0.05f;
      const std::pair<const char*, engine::Vec3> ends[] = {{"start", link->worldStart()}, {"end", link->worldEnd()}};
      for (const auto& [which, at] : ends) {
        engine::Vec3 on{0.f};
        bool touches = _mesh->samplePosition(at, on);
        // Sideways and vertical offsets are judged apart, since height has its own limit from the
        // agent's climb. When no point was found these numbers mean nothing, and the test below
        // fails whatever they are.
        const float across = std::hypot(on.x - at.x, on.z - at.z), up = std::fabs(on.y - at.y);
        touches = touches && across <= reach && up <= climb + 0.1f;
        if (!touches)
          Add(link->object().name(), "link end off the mesh",
              std::string("its ") + which + " (" + Fixed(at.x) + ", " + Fixed(at.y) + ", " + Fixed(at.z) +
                  ") is not within " + Fixed(reach) + " of walkable ground");
      }
    }
  }

  // Walks the route from the start for each trigger and takes the first sample within its radius
  // as the place where it fires. If none is, the closest distance seen goes into the fault.
  void CheckTriggers(engine::Engine& eng) {
    if (_route.empty()) return;
    for (auto* trigger : eng.scenes().findObjectsOfType<ecs::views::DistanceTriggerView>(false)) {
      const engine::Vec3 at = trigger->transform().position();
      const float r = trigger->GetTriggerDistance();
      float closest = 1e30f;
      bool fired = false;
      for (size_t i = 0; i < _route.size(); ++i) {
        const engine::Vec3& p = _route[i];
        const float d = engine::math::distance(p, at);
        closest = std::min(closest, d);
        if (d <= r) {
          // A stop requested mid-crossing leaves the knight, and the enemies' goal, off the mesh.
          if (_onLink[i]) Add(trigger->object().name(), "trigger fires on a link", "the knight reaches its radius mid-crossing");
          // CheckEnemyWalk looks these stops up by view address. If several triggers activate the
          // same view, the one visited last sets its stop.
          for (auto* v : trigger->GetActivatedViews())
            if (v) _stopFor[v] = p;
          fired = true;
          break;
        }
      }
      if (!fired)
        Add(trigger->object().name(), "trigger off the route",
            "the knight passes " + Fixed(closest) + " units from it, its radius is " + Fixed(r));
    }
  }

  // The walk is tested for every enemy because it depends on where each one stands. Clip timing
  // depends only on the controller and hold speed, so a shared pair is judged once and its faults
  // name the first enemy that has it.
  void CheckEnemies(engine::Engine& eng) {
    std::set<std::pair<const void*, float>> judged;  // (controller, hold speed) already judged
    for (auto* npc : eng.scenes().findObjectsOfType<ecs::views::NpcView>(true)) {
      const std::string name = npc->object().name();
      if (!_route.empty()) CheckEnemyWalk(*npc, name);
      auto* animator = npc->GetAnimator();
      if (!animator || !animator->controller()) {
        Add(name, "enemy without animator", "its attacks have no clips");
        continue;
      }
      if (judged.insert({animator->controller().get(), npc->SwingHoldSpeed()}).second) CheckFairness(*npc, name);
    }
  }

  // Tests the path to the spot where the knight stops for this enemy. An enemy that no trigger
  // activates is tested against the route sample nearest to it in a straight line. The route must
  // not be empty.
  void CheckEnemyWalk(ecs::views::NpcView& npc, const std::string& name) {
    const engine::Vec3 from = npc.transform().position();
    engine::Vec3 target = _route.back();
    auto stop = _stopFor.find(&npc);
    if (stop != _stopFor.end()) {
      target = stop->second;
    } else {
      float best = 1e30f;
      for (const auto& p : _route)
        if (engine::math::distance(p, from) < best) best = engine::math::distance(p, from), target = p;
    }
    engine::nav::NavPath path;
    if (!_mesh->findPath(from, target, path) || path.corners.empty()) {
      Add(name, "enemy can't reach the knight", "it stands off the navigation mesh");
      return;
    }
    const float shortBy = engine::math::distance(path.corners.back(), target);
    if (shortBy > ARRIVAL_SLACK)
      Add(name, "enemy can't reach the knight", "its path ends " + Fixed(shortBy) + " units short of where the knight stops");
  }

  // Expects an animator with a controller, which CheckEnemies has made sure of. It first judges
  // the timing of each attack state, then whether each attack value leads to one of those states.
  void CheckFairness(ecs::views::NpcView& npc, const std::string& name) {
    const auto& c = *npc.GetAnimator()->controller();
    const int speedParam = c.findParameter("AttackSpeed");
    const int stageParam = c.findParameter("Stage"), valueParam = c.findParameter("AttackValue");
    if (speedParam < 0 || stageParam < 0 || valueParam < 0) {
      Add(name, "unfair attack", "its controller lacks Stage, AttackValue or AttackSpeed");
      return;
    }
    std::set<int> attackStates;
    for (size_t i = 0; i < c.states.size(); ++i) {
      const auto& s = c.states[i];
      // An attack state is recognised by its use of the AttackSpeed parameter, not by its name.
      if (s.speedParameter != speedParam) continue;
      // Recorded before the clip is checked, so a state without a clip is not reported a second
      // time as a stalled attack.
      attackStates.insert(static_cast<int>(i));
      if (!s.clip) {
        Add(name, "missing clip", "state " + s.name + " plays nothing");
        continue;
      }
      std::map<std::string, double> at;
      std::vector<std::string> order;
      for (const auto& e : s.clip->events) {
        at.emplace(e.function, e.time);
        order.push_back(e.function);
      }
      const std::vector<std::string> want = {"SwingStart", "SwingStartHold", "SwingEndHold", "OnPlayerHit"};
      // An exact match also guarantees that each event occurs once, so the lookups by name below
      // find a real time.
      if (order != want) {
        Add(name, "unfair attack", s.name + ": its events are not SwingStart, SwingStartHold, SwingEndHold, OnPlayerHit");
        continue;
      }
      // The hold plays at the enemy's swing-hold speed, the strike at full speed.
      const double holdSpeed = static_cast<double>(s.speed) * npc.SwingHoldSpeed();
      // With the hold from 0.50 to 0.80 in the clip, a state speed of 1 and a hold speed of 0.3,
      // the hold lasts 0.30 / 0.3 = 1.0 s and passes. A hold speed of 0 counts as an endless hold.
      const double hold = holdSpeed > 0 ? (at["SwingEndHold"] - at["SwingStartHold"]) / holdSpeed : 1e9;
      // A strike from 0.80 to 1.00 lasts 0.20 s at state speed 1, within the limits. Raising the
      // state speed shortens the hold and the strike alike.
      const double strike = (at["OnPlayerHit"] - at["SwingEndHold"]) / static_cast<double>(s.speed);
      // Exactly 0.7 s is already a fault, and the negated form rejects a NaN as well.
      if (!(hold > PERFECT_WINDOW))
        Add(name, "unfair attack",
            s.name + ": the hold lasts " + Fixed(hold) + " s at swing-hold speed " + Fixed(npc.SwingHoldSpeed()) +
                ", it must outlast " + Fixed(PERFECT_WINDOW) + " s");
      // The tiny tolerance keeps a strike authored right at a limit from failing through rounding.
      if (strike < STRIKE_MIN - 1e-6 || strike > STRIKE_MAX + 1e-6)
        Add(name, "unfair attack",
            s.name + ": the strike lasts " + Fixed(strike) + " s, it must take " + Fixed(STRIKE_MIN) + " to " +
                Fixed(STRIKE_MAX) + " s");
    }
    // Every attack value the enemy may pick must start an attack, or the fight stalls.
    for (int v = 0; v < ATTACK_VALUES; ++v) {
      bool starts = false;
      for (const auto& t : c.transitions) {
        if (!attackStates.count(t.to)) continue;
        bool stage = false, value = false;
        for (const auto& cond : t.conditions) {
          if (cond.mode != engine::anim::ConditionMode::Equals) continue;
          stage |= cond.parameter == stageParam && cond.threshold == 2.f;
          value |= cond.parameter == valueParam && cond.threshold == static_cast<float>(v);
        }
        // Both conditions must sit on the same transition. For value 2 that means Stage equal to 2
        // and AttackValue equal to 2 together; spread over two transitions they do not count.
        starts |= stage && value;
      }
      if (!starts) Add(name, "stalled attack", "attack value " + std::to_string(v) + " starts no attack clip");
    }
  }

  std::string _level;
  std::vector<Fault>& _faults;
  const engine::nav::NavMesh* _mesh = nullptr;
  // Samples from PlayerStart to the end of the path, in walking order; empty when no complete
  // route was found.
  std::vector<engine::Vec3> _route;
  std::vector<bool> _onLink;  // per route sample: between a link's ends
  std::map<const void*, engine::Vec3> _stopFor;  // enemy view -> where the knight stops for it
};

}  // namespace

std::vector<Fault> CheckLevel(const fs::path& assets, const std::string& scene) {
  std::vector<Fault> faults;
  const std::string rel = "scenes/" + scene + ".json";
  // Tested here so that an absent scene gets its own fault instead of being reported as an
  // unreadable file.
  if (!fs::is_regular_file(assets / rel)) {
    faults.push_back({scene, scene, "missing scene", (assets / rel).string()});
    return faults;
  }
  RefScanner(assets, scene, faults).ScanFile(rel, scene);
  if (!faults.empty()) return faults;  // the scene would not build

  const fs::path data = fs::temp_directory_path() / ("bulwark_level_check_" + std::to_string(::getpid()));
  fs::create_directories(data);
  {
    engine::LogCapture quiet;  // the build's own warnings are not the checker's report
    engine::EngineConfig cfg;
    cfg.assets = assets;
    cfg.fixedStep = true;
    cfg.seed = 1;
    cfg.appFolder = data;
    engine::Engine eng(cfg);
    bulwark::registerGameTypes();
    // A scene that throws while loading or being checked becomes a fault too, next to those
    // already gathered, so the caller can go on to the next level.
    try {
      eng.scenes().loadScene(scene);
      SceneChecker(scene, faults).Run(eng);
    } catch (const std::exception& e) {
      faults.push_back({scene, scene, "unreadable scene", e.what()});
    }
  }
  // The engine is gone by now, so its folder can be removed. Passing an error code keeps a failed
  // cleanup from throwing away the result.
  std::error_code ec;
  fs::remove_all(data, ec);
  return faults;
}

// A missing scenes folder sets the error code and yields an empty list rather than an exception.
std::vector<std::string> ShippedLevels(const fs::path& assets) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(assets / "scenes", ec)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".json" && stem.rfind("Level_", 0) == 0) out.push_back(stem);
  }
  // Directory order is unspecified, so the names are sorted. The sort is by text, which matches
  // level order as long as the numbers are padded: "Level_10" would come before "Level_2".
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tools::level_check

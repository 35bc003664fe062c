// Re-parenting and sibling moves across two roots, checked against the world poses and parents the
// transforms gave before they moved into dense per-root arrays.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.hpp"
#include "engine/core/object_store.hpp"
#include "core_fixture.hpp"

using namespace engine;

namespace {

// One step of a sequence on a single tree: each move starts from the result of the one before, so
// steps can't be reordered or dropped without changing the later rows of kExpected. A step with a
// sibling index doesn't use parent or keepWorld.
struct Move {
  const char* what;
  const char* node;
  const char* parent;  // "" = none (becomes a root)
  bool keepWorld;
  int sibling;  // >= 0: a sibling move to this index instead of a re-parenting
};
// Refused moves are those that would close a loop. B can't go under a11, because the first step
// put a1, and a11 with it, below B. Later A hangs under b2, so b2 can't go under A. Their expected
// rows repeat the previous state. The index 99 is beyond the child count and means the last place.
const Move kMoves[] = {
    {"a1 under B keeping its pose", "a1", "B", true, -1},
    {"b1 under a2 dropping its pose", "b1", "a2", false, -1},
    {"a2 taken out as a root", "a2", "", true, -1},
    {"b2 first among B's children", "b2", "", true, 0},
    {"B under a11, its own descendant, is refused", "B", "a11", true, -1},
    {"A under b2 keeping its pose", "A", "b2", true, -1},
    {"a2 under a11, across the merged block", "a2", "a11", false, -1},
    {"b2 under A, its own child, refused", "b2", "A", true, -1},
    {"a1 last among B's children", "a1", "", true, 99},
    {"B under a2 refused, then b1 to the front", "b1", "", true, 0},
    {"a11 back under A keeping its pose", "a11", "A", true, -1},
    {"b21 up under B, which comes first in its block", "b21", "B", true, -1},
    {"b2 taken out as a root", "b2", "", false, -1},
};
// This order fixes the row index in Expected::pose and the order of names in the parents text, so
// the tables depend on it.
const char* const kNames[] = {"A", "a1", "a11", "a2", "B", "b1", "b2", "b21"};

// The state of the whole tree after the move with the same index, so that nodes which should not
// have moved are checked too.
struct Expected {
  float pose[8][6];  // world position and forward per name
  // Written as parents() builds it: "name:parent " for each name, "-" for a root, with a space
  // after the last entry as well.
  const char* parents;
};
// The second row shows how a dropped pose comes out. Node b1 keeps its local position (2, 0, 0)
// under a2, which stands at (1, 0, 2), turned 135 degrees in all and scaled by A's 2. That makes
// an offset of (-2.82843, 0, -2.82843) and the world position (-1.82843, 0, -0.82843). In the last
// row b2 becomes a root with its local (0, 3, 0) as world position, and A, a11, a2 and b1 move
// along beneath it.
const Expected kExpected[] = {
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, 0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {1.00000f, 0.00000f, 2.00000f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.73205f, 0.00000f, 6.00000f, -0.50000f, 0.00000f, 0.86603f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:- a1:B a11:a1 a2:A B:- b1:B b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, 0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {1.00000f, 0.00000f, 2.00000f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {-1.82843f, 0.00000f, -0.82843f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:- a1:B a11:a1 a2:A B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, 0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {1.00000f, 0.00000f, 2.00000f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {-1.82843f, 0.00000f, -0.82843f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:- a1:B a11:a1 a2:- B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, 0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {1.00000f, 0.00000f, 2.00000f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {-1.82843f, 0.00000f, -0.82843f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:- a1:B a11:a1 a2:- B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, 0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {1.00000f, 0.00000f, 2.00000f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {-1.82843f, 0.00000f, -0.82843f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:- a1:B a11:a1 a2:- B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {1.00000f, 0.00000f, 2.00000f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {-1.82843f, 0.00000f, -0.82843f, 0.70711f, 0.00000f, -0.70711f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:a1 a2:- B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {7.08250f, 1.94292f, -1.73205f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.02043f, 0.13976f, 3.16693f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:a1 a2:a11 B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {7.08250f, 1.94292f, -1.73205f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.02043f, 0.13976f, 3.16693f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:a1 a2:a11 B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {7.08250f, 1.94292f, -1.73205f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.02043f, 0.13976f, 3.16693f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:a1 a2:a11 B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {7.08250f, 1.94292f, -1.73205f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.02043f, 0.13976f, 3.16693f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:a1 a2:a11 B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {7.08250f, 1.94292f, -1.73205f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.02043f, 0.13976f, 3.16693f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:A a2:a11 B:- b1:a2 b2:B b21:b2 "},
      {{{1.00000f, 0.00000f, 0.00000f, 1.00000f, -0.00000f, -0.00000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {2.96962f, 1.65270f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {7.08250f, 1.94292f, -1.73205f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {1.02043f, 0.13976f, 3.16693f, -0.63497f, 0.47097f, -0.61237f}, {0.00000f, 3.00000f, 5.00000f, -0.46985f, -0.34202f, 0.81380f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:A a2:a11 B:- b1:a2 b2:B b21:B "},
      {{{-1.63398f, 0.00000f, -4.83013f, 0.86603f, -0.00000f, -0.50000f}, {1.00000f, 2.00000f, 0.00000f, 0.98481f, -0.17365f, -0.00000f}, {0.07176f, 1.65270f, -5.81493f, 0.85287f, -0.17365f, -0.49240f}, {2.76760f, 1.94292f, -9.37138f, -0.85609f, 0.47097f, -0.21285f}, {0.00000f, 0.00000f, 5.00000f, -0.50000f, 0.00000f, 0.86603f}, {-0.03282f, 0.13976f, -2.09770f, -0.85609f, 0.47097f, -0.21285f}, {0.00000f, 3.00000f, 0.00000f, 0.00000f, -0.34202f, 0.93969f}, {0.93969f, 3.68404f, 3.37240f, 0.51508f, -0.17101f, 0.83991f}}, "A:b2 a1:B a11:A a2:a11 B:- b1:a2 b2:- b21:B "},
};

// Builds a small two-root tree and gives tests access to its nodes by name.
class TransformMovesTest : public testing_support::CoreTest {
 protected:
  // Raw pointers to the transforms, filled by make(). An entry must not be followed after its
  // object has been destroyed.
  std::map<std::string, Transform*> t;
  // An empty parent makes a root. A named parent has to be made first: looking up an unknown name
  // in the map inserts a null pointer, and the node would silently become a root.
  void make(const char* name, const char* parent, Vec3 pos, Vec3 euler, Vec3 scale) {
    Object* o = Object::create(name, *parent ? t[parent] : nullptr);
    // The object already has its parent at this point, so these values are relative to it.
    o->transform().setLocalPosition(pos);
    o->transform().setLocalEulerAngles(euler);
    o->transform().setLocalScale(scale);
    t[name] = &o->transform();
  }
  // The kExpected table was derived from exactly these numbers, so changing one invalidates it.
  // A's scale of 2, the turned nodes and the uneven scale of a11 make sure that keeping a world
  // pose takes real conversion and not just a copied position.
  void build() {
    make("A", "", {1, 0, 0}, {0, 90, 0}, {2, 2, 2});
    make("a1", "A", {0, 1, 0}, {10, 0, 0}, {1, 1, 1});
    make("a11", "a1", {0, 0, 1}, {0, 0, 30}, {1, 2, 1});
    make("a2", "A", {-1, 0, 0}, {0, 45, 0}, {1, 1, 1});
    make("B", "", {0, 0, 5}, {0, -30, 0}, {1, 1, 1});
    make("b1", "B", {2, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    make("b2", "B", {0, 3, 0}, {20, 0, 0}, {1, 1, 1});
    make("b21", "b2", {0, 0, -2}, {0, 60, 0}, {1, 1, 1});
  }
  // Puts the whole hierarchy into one string, so a single comparison shows any node with a wrong
  // parent.
  std::string parents() {
    std::string out;
    for (const char* name : kNames) {
      Transform* p = t[name]->parent();
      out += std::string(name) + ":" + (p ? p->object().name() : "-") + " ";
    }
    return out;
  }
};

}  // namespace

TEST_F(TransformMovesTest, MovesAcrossRootsGiveThePosesAndParentsOfBefore) {
  // Moves and expected rows are paired by index, so a step added to one table alone must not
  // compile.
  static_assert(std::size(kMoves) == std::size(kExpected));
  // Built once, outside the loop, because the moves accumulate.
  build();
  for (size_t m = 0; m < std::size(kMoves); ++m) {
    const Move& move = kMoves[m];
    SCOPED_TRACE(move.what);
    Transform* n = t[move.node];
    // Index 0 is a valid sibling move, to the front; re-parenting steps carry -1.
    if (move.sibling >= 0)
      n->setSiblingIndex(move.sibling);
    else
      n->setParent(*move.parent ? t[move.parent] : nullptr, move.keepWorld);
    // Checked after refused moves as well, where the text must equal that of the step before.
    EXPECT_EQ(parents(), kExpected[m].parents);
    for (size_t i = 0; i < std::size(kNames); ++i) {
      SCOPED_TRACE(kNames[i]);
      const Vec3 p = t[kNames[i]]->position(), f = t[kNames[i]]->forward();
      const float* e = kExpected[m].pose[i];
      // The table is rounded to five decimals, so the comparison leaves room for that and for
      // float error.
      EXPECT_NEAR(p.x, e[0], 1e-4f);
      EXPECT_NEAR(p.y, e[1], 1e-4f);
      EXPECT_NEAR(p.z, e[2], 1e-4f);
      EXPECT_NEAR(f.x, e[3], 1e-4f);
      EXPECT_NEAR(f.y, e[4], 1e-4f);
      EXPECT_NEAR(f.z, e[5], 1e-4f);
    }
  }
  // Sibling order isn't part of kExpected, so it is checked here once. B began with b1 and b2; a1
  // joined, b1 left, b21 was appended, and finally b2 left, which leaves a1 and b21.
  ASSERT_EQ(t["B"]->childCount(), 2u);
  EXPECT_EQ(t["B"]->child(0), t["a1"]);
  EXPECT_EQ(t["B"]->child(1), t["b21"]);
}

// Freeing nodes out of a large block (which compacts it) and moving a subtree out and back keep every
// survivor's world pose, and the survivors still follow their root.
TEST_F(TransformMovesTest, DestroyingAndMovingSubtreesOfALargeBlockKeepsTheSurvivorsPoses) {
  // Node i hangs under node (i - 1) / 3, a tree with three children per node: nodes 1 to 3 under
  // the root, 4 to 6 under node 1, 7 to 9 under node 2. Parents therefore come before their
  // children in the vector.
  std::vector<Object*> nodes{Object::create("Root")};
  for (int i = 1; i < 400; ++i) {
    Object* o = Object::create("n", &nodes[static_cast<size_t>((i - 1) / 3)]->transform());
    // The offsets and turns vary with i, so that a node which ended up with another's entry is
    // likely to show a different position.
    o->transform().setLocalPosition({0.1f * float(i % 7), 0.2f, -0.05f * float(i % 5)});
    o->transform().setLocalEulerAngles({0, float(i % 90), 0});
    nodes.push_back(o);
  }
  nodes[0]->transform().setPosition({1, 2, 3});
  std::vector<Vec3> before;
  // Taken after the root was placed, as the reference for all later comparisons.
  for (Object* o : nodes) before.push_back(o->transform().position());
  // The subtrees under node 1's children go; node 2's subtree leaves for a root of its own and comes
  // back under node 3.
  std::set<Object*> doomed;
  // The children are collected first and destroyed later, so the list being walked doesn't change
  // underneath the loop.
  std::vector<Object*> gone;
  for (Transform* c : nodes[1]->transform().children()) {
    gone.push_back(&c->object());
    // These addresses are only compared afterwards, to skip destroyed nodes without touching them.
    c->object().walk([&](Object& x) { doomed.insert(&x); });
  }
  Object* wanderer = nodes[2];
  // Leaves before the destruction, so its subtree is in a different block while the old one is
  // compacted.
  wanderer->transform().setParent(nullptr, true);
  for (Object* o : gone) o->destroy();
  // The frame carries out the destruction, so the wanderer comes back into a block that has
  // already lost nodes.
  engine_->runFrame();
  wanderer->transform().setParent(&nodes[3]->transform(), true);
  // Makes sure that enough is freed to matter. Of the 400 nodes, 156 lie below node 1: 3 + 9 + 27
  // + 81, and the 36 nodes of the last, partly filled level.
  ASSERT_GT(doomed.size(), 100u);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (doomed.count(nodes[i])) continue;
    // Covers the wanderer's subtree as well, which must be back under the first root. This is an
    // ASSERT because positions mean little once the hierarchy is wrong.
    ASSERT_EQ(&nodes[i]->transform().root()->object(), nodes[0]) << i;
    EXPECT_LT(glm::length(nodes[i]->transform().position() - before[i]), 1e-3f) << i;
  }
  Object* deepest = nodes[0];
  // Ends on the last survivor in creation order. That is node 363, five levels down by way of node
  // 3, since 364 to 399 all belong to the destroyed subtrees.
  for (Object* o : nodes)
    if (!doomed.count(o)) deepest = o;
  // Read before the root moves; the change has to reach this node although nothing was set on the
  // node itself.
  const uint64_t version = deepest->transform().worldVersion();
  nodes[0]->transform().setPosition({1, 7, 3});
  EXPECT_NE(deepest->transform().worldVersion(), version);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (doomed.count(nodes[i])) continue;
    // Only the root's height changes, from 2 to 7, so each survivor shifts by exactly (0, 5, 0)
    // whatever its own rotation.
    EXPECT_LT(glm::length(nodes[i]->transform().position() - (before[i] + Vec3(0, 5, 0))), 1e-3f) << i;
  }
}

namespace {
// Takes its object's first child out to another root while the object is destroyed.
class Rescuer : public Component {
 public:
  // Has to be set before the object is destroyed; a null target would turn the child into a root
  // of its own.
  Transform* to = nullptr;
  void onDestroy() override {
    // For A the first child is a1, made before a2. Passing true keeps the world pose, though the
    // old parent is in the middle of being destroyed.
    if (transform().childCount() > 0) transform().child(0)->setParent(to, true);
  }
};
}  // namespace

TEST_F(TransformMovesTest, ASubtreeTakenOutDuringItsParentsDestructionKeepsItsPoses) {
  build();
  auto& rescuer = t["A"]->object().addComponent<Rescuer>();
  rescuer.to = t["B"];
  const Vec3 a1 = t["a1"]->position(), a11 = t["a11"]->position();
  // Weak references tell who survived. The second child a2 isn't taken out, so it has to go down
  // with A, while a11 must be saved along with its parent a1.
  WeakRef<Object> kept(&t["a1"]->object()), grandchild(&t["a11"]->object()), gone(&t["a2"]->object());
  t["A"]->object().destroy();
  engine_->runFrame();
  // The checks below follow the raw pointers in t, which is only allowed while these objects live,
  // hence ASSERT.
  ASSERT_TRUE(kept);
  ASSERT_TRUE(grandchild);
  EXPECT_FALSE(gone);
  EXPECT_EQ(t["a1"]->parent(), t["B"]);
  EXPECT_EQ(t["a11"]->parent(), t["a1"]);
  EXPECT_LT(glm::length(t["a1"]->position() - a1), 1e-4f);
  EXPECT_LT(glm::length(t["a11"]->position() - a11), 1e-4f);
  // The rescued subtree follows its new root.
  t["B"]->setPosition(t["B"]->position() + Vec3(0, 1, 0));
  // B only shifts, by 1 in y, so the grandchild must shift by the same amount. A subtree still
  // tied to A's old block would stay where it was.
  EXPECT_LT(glm::length(t["a11"]->position() - (a11 + Vec3(0, 1, 0))), 1e-4f);
}

// A read with nothing pending goes straight to the matrix the handle points at: the handle must follow
// its entry when the block's arrays grow, when the block compacts and when it moves to another block.
TEST_F(TransformMovesTest, ReadsFollowTheirEntryThroughGrowthCompactionAndMoves) {
  build();
  // Column 3 of the matrix holds the translation. Reading it from the matrix tests the path
  // described above.
  auto worldOf = [](Transform* x) { return Vec3(x->localToWorldMatrix()[3]); };
  auto expectAt = [&](const char* what, Transform* x, Vec3 want) {
    const Vec3 got = worldOf(x);
    EXPECT_NEAR(glm::length(got - want), 0.f, 1e-4f) << what;
  };
  Transform* a2 = t["a2"];
  // By the build() values this is (1, 0, 2).
  const Vec3 start = a2->position();
  std::vector<Object*> extra;
  for (int i = 0; i < 300; ++i) {
    // New children of A share a2's block, so 300 of them make its arrays grow while a2 itself
    // isn't touched.
    extra.push_back(Object::create("x", t["A"]));
    // Every few, read with nothing pending: the arrays may just have moved.
    if (i % 7 == 0) expectAt("while A's block grows", a2, start);
  }
  for (Object* x : extra) x->destroy();
  engine_->objects().flushDestroyed();  // frees them: A's block compacts
  expectAt("after A's block compacted", a2, start);
  // B has moved and nothing has read its tree since when a2 joins. The conversion into b2's space
  // must use the new place; with the old one a2 would end up 4 off in z.
  t["B"]->setPosition({0, 0, 9});
  a2->setParent(t["b2"], true);
  expectAt("moved under b2 keeping its pose", a2, start);
  t["B"]->setPosition({0, 0, 12});
  // B went from z = 9 to z = 12, and a2, now below it, follows by 3.
  expectAt("its new root moved", a2, start + Vec3(0, 0, 3));
  // Writes back the value it already has, so the expected position stays the same.
  a2->setLocalPosition(a2->localPosition());
  t["a1"]->setLocalPosition({0, 2, 0});  // another block, dirty, must not hold this read back
  expectAt("read while another block is dirty", a2, start + Vec3(0, 0, 3));
}

// A moved root recomputes its whole block without writing per-entry stamps; later partial passes must
// still tell which entries changed. Each step's versions and poses are checked against what the local
// poses give when composed by hand.
TEST_F(TransformMovesTest, VersionsAndRotationsFollowWholeBlockAndPartialPasses) {
  build();
  // The whole tree under A, parents first. Names are gathered in this order, so the texts in
  // Step::changed have to follow it.
  const char* const kBlock[] = {"A", "a1", "a11", "a2"};
  // Steps build on one another: the rotations set by one remain in force for the next.
  struct Step {
    const char* what;
    std::vector<std::pair<const char*, Vec3>> euler;  // local rotations set, in order, before the read
    const char* changed;                              // names whose world version changes
  };
  // A node's change reaches its descendants but not its siblings: turning a1 changes a1 and a11
  // and leaves a2 alone. The step without rotations shows that reading by itself changes no
  // version. Steps that set the root together with a descendant must report each node once,
  // whichever was set first.
  const Step steps[] = {
      {"the root turns", {{"A", {0, 30, 0}}}, "A a1 a11 a2"},
      {"the grandchild right after a whole pass", {{"a11", {15, 0, 0}}}, "a11"},
      {"a child turns", {{"a1", {0, 0, 40}}}, "a1 a11"},
      {"a grandchild, then the root", {{"a11", {5, 0, 0}}, {"A", {0, 60, 0}}}, "A a1 a11 a2"},
      {"a leaf only, after a whole pass that cleared the grandchild's mark", {{"a2", {0, 10, 0}}}, "a2"},
      {"nothing", {}, ""},
      {"the root twice and a child", {{"A", {0, 0, 0}}, {"a2", {0, 0, 0}}, {"A", {0, 90, 0}}}, "A a1 a11 a2"},
  };
  // Climbs from the node to its root and multiplies each ancestor's translation, rotation and
  // scale on from the left, so the node's own part is applied first. It reads local values only
  // and thus doesn't depend on the cached world matrices under test.
  auto composed = [&](const char* name) {
    Mat4 m(1.f);
    // The glm constructor takes w first, so this is the identity rotation.
    Quat q(1, 0, 0, 0);
    for (Transform* x = t[name]; x; x = x->parent()) {
      m = glm::translate(Mat4(1.f), x->localPosition()) * glm::mat4_cast(x->localRotation()) *
          glm::scale(Mat4(1.f), x->localScale()) * m;
      // The rotation is composed separately, because the matrix also contains scale and can't be
      // compared with rotation() directly.
      q = x->localRotation() * q;
    }
    return std::pair{m, q};
  };
  std::map<std::string, uint64_t> versions;
  // Records the starting versions after build(); without them the first step would count every
  // node as changed.
  for (const char* name : kBlock) versions[name] = t[name]->worldVersion();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Nothing is read between these calls, so all rotations of a step are pending together when
    // the first read comes.
    for (const auto& [name, e] : step.euler) t[name]->setLocalEulerAngles(e);
    std::string changed;
    for (const char* name : kBlock) {
      const uint64_t v = t[name]->worldVersion();
      if (v != versions[name]) changed += std::string(changed.empty() ? "" : " ") + name;
      // Kept for the next step, which must compare against this state and not the initial one.
      versions[name] = v;
      const auto [m, q] = composed(name);
      const Mat4& w = t[name]->localToWorldMatrix();
      for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(w[c] - m[c]), 1e-4f) << name << " column " << c;
      // A quaternion and its negative describe the same rotation, so the absolute value of the dot
      // product is what must be near 1.
      EXPECT_NEAR(std::abs(glm::dot(t[name]->rotation(), q)), 1.f, 1e-5f) << name;
    }
    // The exact text catches both a missed change and a version that changed without cause.
    EXPECT_EQ(changed, step.changed);
  }
}

/*
 * Checks transforms and the math helpers against values worked out by hand. The hierarchy tests
 * build objects through Object::create, change poses, parents or sibling order, and read the
 * result back through the transform, with near doing the vector comparisons. Some read a pose,
 * change an ancestor and read again, so a stale world value would show up as a wrong number. The
 * expected numbers rest on angles in degrees, +z as forward and a yaw of 90 turning +z to +x.
 */
#include <glm/gtc/epsilon.hpp>

#include "engine/core/affine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "core_fixture.hpp"

using namespace engine;

namespace {
::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  // The tolerance is absolute and applies per component, so a single axis that is off by eps or
  // more fails the whole comparison, however large the values are.
  if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
  // Both vectors go into the message because EXPECT_TRUE alone would report just that the
  // condition was false.
  return ::testing::AssertionFailure() << "(" << a.x << "," << a.y << "," << a.z << ") != (" << b.x << "," << b.y
                                       << "," << b.z << ")";
}
}  // namespace

class TransformTest : public testing_support::CoreTest {};

struct PoseCase {
  const char* name;
  Vec3 parentPos, parentEuler, parentScale;
  Vec3 childLocal;
  Vec3 expectedWorld;
  Vec3 expectedForward;  // of the child, which has no local rotation
};

TEST_F(TransformTest, WorldPosesMatchHandComputedValues) {
  // Scale applies first, then rotation, then translation. In the last row (1,0,1) doubles to
  // (2,0,2), yaw 180 turns it to (-2,0,-2), and adding (1,1,1) gives (-1,1,-1).
  const PoseCase cases[] = {
      {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}, {0, 0, 1}},
      {"translate", {10, 0, -5}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {11, 2, -2}, {0, 0, 1}},
      {"yaw 90 turns forward to right", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
      {"pitch 90 turns forward down", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 2}, {0, -2, 0}, {0, -1, 0}},
      {"scale then rotate then move", {1, 1, 1}, {0, 180, 0}, {2, 2, 2}, {1, 0, 1}, {-1, 1, -1}, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* p = Object::create("P");
    Object* ch = Object::create("C", &p->transform());
    p->transform().setLocalPosition(c.parentPos);
    p->transform().setLocalEulerAngles(c.parentEuler);
    p->transform().setLocalScale(c.parentScale);
    ch->transform().setLocalPosition(c.childLocal);
    EXPECT_TRUE(near(ch->transform().position(), c.expectedWorld));
    EXPECT_TRUE(near(ch->transform().forward(), c.expectedForward));
    // The inverse has to undo all three steps of the parent, so the child's world position comes
    // back as its local one.
    EXPECT_TRUE(near(p->transform().inverseTransformPoint(ch->transform().position()), c.childLocal));
    // A transform's own origin is zero in its local space. The hand-computed position goes in, not
    // position(), so an error shared by both paths cannot cancel out; w = 1 lets the translation
    // take part.
    Vec3 viaMatrix = Vec3(ch->transform().worldToLocalMatrix() * Vec4(c.expectedWorld, 1));
    EXPECT_TRUE(near(viaMatrix, Vec3(0)));
  }
}

TEST_F(TransformTest, MovingTheRootMovesDescendantsLazily) {
  Object* root = Object::create("Root");
  Object* a = Object::create("A", &root->transform());
  Object* b = Object::create("B", &a->transform());
  a->transform().setLocalPosition({0, 1, 0});
  b->transform().setLocalPosition({0, 0, 1});
  // This read comes before the root moves, so a world pose kept from here and not renewed would
  // fail the next check.
  EXPECT_TRUE(near(b->transform().position(), {0, 1, 1}));
  root->transform().setPosition({5, 0, 0});
  EXPECT_TRUE(near(b->transform().position(), {5, 1, 1}));
  root->transform().setRotation(math::euler({0, 90, 0}));
  // The offset of B from the root is (0,1,1). Yaw 90 turns it to (1,1,0), and the root at (5,0,0)
  // makes that (6,1,0).
  EXPECT_TRUE(near(b->transform().position(), {6, 1, 0}));
}

TEST_F(TransformTest, SetParentKeepsOrDropsTheWorldPose) {
  Object* p = Object::create("P");
  p->transform().setPosition({10, 0, 0});
  p->transform().setEulerAngles({0, 90, 0});
  p->transform().setLocalScale({2, 2, 2});

  Object* keep = Object::create("Keep");
  keep->transform().setPosition({1, 2, 3});
  // Keeping the world pose means new local values: the position becomes (-1.5,1,-4.5), which
  // doubles to (-3,2,-9), yaws to (-9,2,3) and moves to (1,2,3). A world scale of 1 likewise needs
  // a local scale of 0.5.
  keep->transform().setParent(&p->transform(), true);
  EXPECT_TRUE(near(keep->transform().position(), {1, 2, 3}));
  EXPECT_TRUE(near(keep->transform().lossyScale(), {1, 1, 1}));

  Object* drop = Object::create("Drop");
  drop->transform().setPosition({1, 2, 3});
  // With false the local numbers stay as they were, so the object jumps in world space.
  drop->transform().setParent(&p->transform(), false);
  EXPECT_TRUE(near(drop->transform().localPosition(), {1, 2, 3}));
  // local (1,2,3) scaled by 2, yawed 90 (x'=z, z'=-x), moved by 10 on x.
  EXPECT_TRUE(near(drop->transform().position(), {16, 4, -2}));

  // Detaching follows the same rule: the local values must take back the parent's scale, rotation
  // and offset.
  keep->transform().setParent(nullptr, true);
  EXPECT_TRUE(near(keep->transform().position(), {1, 2, 3}));
  EXPECT_EQ(keep->transform().parent(), nullptr);
}

TEST_F(TransformTest, SiblingIndexOrdersChildrenAndClamps) {
  Object* p = Object::create("P");
  Object* a = Object::create("a", &p->transform());
  Object* b = Object::create("b", &p->transform());
  Object* c = Object::create("c", &p->transform());
  // The order goes from a, b, c to c, a, b, so a slides from 0 to 1.
  c->transform().setSiblingIndex(0);
  EXPECT_EQ(p->transform().child(0), &c->transform());
  EXPECT_EQ(a->transform().siblingIndex(), 1);
  // An index past the end means last place: c, b, a.
  a->transform().setSiblingIndex(99);
  EXPECT_EQ(a->transform().siblingIndex(), 2);
  // A negative index means first place: b, c, a.
  b->transform().setSiblingIndex(-4);
  EXPECT_EQ(b->transform().siblingIndex(), 0);
  EXPECT_EQ(p->transform().find("c"), &c->transform());
  EXPECT_EQ(p->transform().find("nope"), nullptr);
}

TEST_F(TransformTest, ReparentingUnderOwnDescendantIsRefused) {
  Object* p = Object::create("P");
  Object* c = Object::create("C", &p->transform());
  // Accepting this would close a loop in which each is the other's ancestor, and a climb to the
  // root would not end. The refused call must leave both links untouched.
  p->transform().setParent(&c->transform());
  EXPECT_EQ(p->transform().parent(), nullptr);
  EXPECT_EQ(c->transform().parent(), &p->transform());
}

TEST_F(TransformTest, MathHelpers) {
  EXPECT_TRUE(near(math::lookRotation({1, 0, 0}) * Vec3(0, 0, 1), {1, 0, 0}));
  // A zero direction has no heading; the result must still be a usable rotation, here one that
  // leaves forward at +z.
  EXPECT_TRUE(near(math::lookRotation({0, 0, 0}) * Vec3(0, 0, 1), {0, 0, 1}));
  // The cross product of forward and up is zero here, so the sideways axis has to come from
  // somewhere else.
  EXPECT_TRUE(near(math::lookRotation({0, 1, 0}) * Vec3(0, 0, 1), {0, 1, 0})) << "forward parallel to up";
  EXPECT_NEAR(math::angle(math::identity(), math::euler({0, 90, 0})), 90.f, 1e-3f);
  Quat step = math::rotateTowards(math::identity(), math::euler({0, 90, 0}), 30.f);
  EXPECT_NEAR(math::angle(math::identity(), step), 30.f, 1e-3f);
  EXPECT_TRUE(near(math::moveTowards(Vec3(0), Vec3(10, 0, 0), 3.f), {3, 0, 0}));
  // The target is 1 away and the step is 3, so the move stops at the target and does not
  // overshoot.
  EXPECT_TRUE(near(math::moveTowards(Vec3(0), Vec3(1, 0, 0), 3.f), {1, 0, 0}));
  EXPECT_NEAR(math::angleBetween({1, 0, 0}, {0, 0, 1}), 90.f, 1e-4f);
  EXPECT_TRUE(near(math::toEuler(math::euler({10, 20, 30})), {10, 20, 30}, 1e-3f));
}

TEST_F(TransformTest, PointDirectionAndVectorConversionsUnderAScaledRotatedParent) {
  Object* p = Object::create("P");
  p->transform().setPosition({1, 2, 3});
  p->transform().setEulerAngles({0, 90, 0});
  p->transform().setLocalScale({2, 2, 2});
  const Transform& t = p->transform();
  const struct {
    Vec3 local;
    Vec3 point, direction, vector;  // world results, by hand: yaw 90 maps (x, y, z) to (z, y, -x)
  } cases[] = {
      {{1, 0, 0}, {1, 2, 1}, {0, 0, -1}, {0, 0, -2}},
      {{0, 0, 1}, {3, 2, 3}, {1, 0, 0}, {2, 0, 0}},
      {{0, 1, 0}, {1, 4, 3}, {0, 1, 0}, {0, 2, 0}},
  };
  // Points take scale, rotation and translation, vectors drop the translation, and directions keep
  // just the rotation. For (1,0,0) the vector is (0,0,-2), and adding the position (1,2,3) gives
  // the point (1,2,1).
  for (const auto& c : cases) {
    EXPECT_TRUE(near(t.transformPoint(c.local), c.point));
    EXPECT_TRUE(near(t.transformDirection(c.local), c.direction)) << "directions ignore scale";
    EXPECT_TRUE(near(t.transformVector(c.local), c.vector));
    EXPECT_TRUE(near(t.inverseTransformPoint(c.point), c.local));
    EXPECT_TRUE(near(t.inverseTransformDirection(c.direction), c.local));
  }
  EXPECT_TRUE(near(t.right(), {0, 0, -1}));
  EXPECT_TRUE(near(t.up(), {0, 1, 0}));
}

TEST_F(TransformTest, RootSiblingIndexOrdersTheScenesRoots) {
  Object* a = Object::create("a");
  Object* b = Object::create("b");
  Object* c = Object::create("c");
  // The order goes from a, b, c to c, a, b, and the next call makes it c, b, a. Roots have sibling
  // indices just as children do.
  c->transform().setAsFirstSibling();
  a->transform().setAsLastSibling();
  std::vector<std::string> names;
  for (Object* o : a->scene()->rootObjects()) names.push_back(o->name());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(b->transform().siblingIndex(), 1);
}

TEST_F(TransformTest, AffineLocalMatricesMatchFullMatrixProducts) {
  struct Case {
    Vec3 pos, euler, scale;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{1, -2, 3}, {30, 45, 60}, {1, 1, 1}},
      {{-4, 0.5f, 2}, {-80, 170, 10}, {2, 0.5f, 3}},  // non-uniform scale under rotation shears the child
  };
  for (const Case& p : cases)
    for (const Case& c : cases) {
      const Quat pq = math::euler(p.euler), cq = math::euler(c.euler);
      const Mat4 expected = math::trs(p.pos, pq, p.scale) * math::trs(c.pos, cq, c.scale);
      // Starting from zero means that the 1 in the bottom right corner has to be written by
      // multiply.
      Mat4 got(0.f);
      math::multiply(math::trs(p.pos, pq, p.scale), math::Affine::fromTrs(c.pos, cq, c.scale), got);
      // GLM matrices are indexed by column first, then row.
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[col][row], expected[col][row], 1e-4f);
      const Mat4 local = math::Affine::fromTrs(c.pos, cq, c.scale).toMat4();
      const Mat4 full = math::trs(c.pos, cq, c.scale);
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(local[col][row], full[col][row], 1e-5f);
    }
}

TEST_F(TransformTest, ADeepChainValidatesTopDownAndFollowsItsRoot) {
  constexpr int kDepth = 10000;
  Object* root = Object::create("Root");
  // Each new object becomes the parent of the next, so leaf ends at the bottom of the chain.
  Transform* leaf = &root->transform();
  for (int i = 0; i < kDepth; ++i) {
    leaf = &Object::create("n", leaf)->transform();
    leaf->setLocalPosition({0, 0.001f, 0});
  }
  // Ten thousand steps of 0.001 add up to 10. The tolerance leaves room for float rounding that
  // builds up along the chain.
  EXPECT_NEAR(leaf->position().y, kDepth * 0.001f, 0.01f);
  root->transform().setPosition({3, 0, 0});
  root->transform().setRotation(math::euler({0, 0, 90}));  // the chain now points along -x
  // The 10 units of height now run along -x from the root at 3, which gives -7.
  EXPECT_NEAR(leaf->position().x, 3.f - kDepth * 0.001f, 0.01f);
  EXPECT_NEAR(leaf->position().y, 0.f, 0.01f);
}

TEST_F(TransformTest, FreedTransformsAreReusedLowestAddressFirst) {
  // A hierarchy built after others were destroyed lies in memory in creation order, so walks stream.
  std::vector<Object*> first;
  for (int i = 0; i < 300; ++i) first.push_back(Object::create("a"));
  for (int i = 0; i < 300; i += 2) first[i]->destroy();
  for (int i = 299; i > 0; i -= 2) first[i]->destroy();  // freed in a scrambled order
  // Destruction takes effect in the frame, so the slots are not free for reuse before this call.
  engine_->runFrame();
  std::vector<const Transform*> second;
  for (int i = 0; i < 300; ++i) second.push_back(&Object::create("b")->transform());
  for (size_t i = 1; i < second.size(); ++i) EXPECT_LT(second[i - 1], second[i]) << "at " << i;
}

// Ray casts: masks, lengths, triggers, the hit record, casting through several colliders.
#include <cmath>
#include <tuple>

#include "Fixture.h"

namespace physics_test {
namespace {

using platform::GameObject;
using platform::LayerMask;
using platform::Physics;
using platform::RaycastHit;
using platform::Vec3;

constexpr float kInf = Physics::kInfinity;

// All four boxes have their near face half a size before the centre: 4.5, 9.5 and 19.5 along +x,
// and 4999 along +z. The expected distances below come from these.
class RaycastTest : public PhysicsFixture {
  protected:
    void SetUp() override {
        // Along +x from the origin: an "Ignore Raycast" box at 5, a trigger at 10, a box on
        // layer 8 at 20, and one very far away on layer 9.
        box("ignored", {5, 0, 0}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
        // The last argument makes it a trigger; it stands between the other two so that a ray
        // along +x has to pass it.
        box("trigger", {10, 0, 0}, {1, 1, 1}, 0, true);
        box("wall", {20, 0, 0}, {1, 4, 4}, 8);
        box("far", {0, 0, 5000}, {2, 2, 2}, 9);
        // The world has run one frame before a test casts its first ray.
        steps();
    }
};

// One ray and its outcome. On a miss, expect is nullptr and distance is not read.
struct RayCase {
    const char* name;
    Vec3 origin, dir;
    float maxDistance;
    LayerMask mask;
    const char* expect;  // object hit, or nullptr for a miss
    float distance;
};

// Each row differs from its neighbours in one respect, such as mask, length, origin or direction.
// The lengths 19.0 and 19.6 lie on either side of the wall's face at 19.5, so the first misses and
// the second hits.
TEST_F(RaycastTest, MasksLengthsAndTriggers) {
    const LayerMask all = LayerMask::all();
    const LayerMask def = Physics::kDefaultRaycastLayers;
    const RayCase cases[] = {
        {"default mask passes the Ignore Raycast layer and triggers",
         {0, 0, 0},
         {1, 0, 0},
         kInf,
         def,
         "wall",
         19.5f},
        {"a full mask sees the Ignore Raycast layer",
         {0, 0, 0},
         {1, 0, 0},
         kInf,
         all,
         "ignored",
         4.5f},
        {"triggers are never hit, whatever the mask",
         {8, 0, 0},
         {1, 0, 0},
         kInf,
         all,
         "wall",
         11.5f},
        {"a finite length short of the wall misses", {0, 0, 0}, {1, 0, 0}, 19.0f, def, nullptr, 0},
        {"a finite length just past the face hits",
         {0, 0, 0},
         {1, 0, 0},
         19.6f,
         def,
         "wall",
         19.5f},
        {"a mask without the wall's layer misses",
         {0, 0, 0},
         {1, 0, 0},
         kInf,
         LayerMask(~(1u << 8) & ~4u),
         nullptr,
         0},
        {"an unbounded ray reaches far away", {0, 0, 0}, {0, 0, 1}, kInf, def, "far", 4999.0f},
        {"direction need not be unit length",
         {0, 0, 0},
         {0, 0, 7},
         kInf,
         LayerMask(1u << 9),
         "far",
         4999.0f},
        {"a ray pointing away misses", {0, 0, 0}, {-1, 0, 0}, kInf, all, nullptr, 0},
        {"a zero direction misses", {0, 0, 0}, {0, 0, 0}, kInf, all, nullptr, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        hit.distance = 123;  // stale content must be cleared by a miss
        bool got = Physics::raycast(c.origin, c.dir, hit, c.maxDistance, c.mask);
        // Has to stop the test on a mismatch, since the lines after the miss branch dereference
        // hit.gameObject().
        ASSERT_EQ(got, c.expect != nullptr);
        EXPECT_EQ(bool(hit), got);
        if (!c.expect) {
            EXPECT_FALSE(hit.collider);
            EXPECT_EQ(hit.distance, 0.0f);
            EXPECT_EQ(hit.gameObject(), nullptr);
            continue;
        }
        EXPECT_EQ(hit.gameObject()->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        // Distances are in world units, not multiples of dir: {0, 0, 7} becomes {0, 0, 1}, so the
        // expected point is at z 4999 and not at 7 times that.
        Vec3 d = c.dir.normalized();
        EXPECT_LT(Vec3::distance(hit.point, c.origin + d * c.distance), 2e-3f);
        // Every hit in the table meets a box face head on, so the normal is the exact opposite of
        // the ray and the dot product is -1.
        EXPECT_NEAR(Vec3::dot(hit.normal, d), -1.0f, 1e-3f);
        EXPECT_EQ(hit.transform(), &hit.gameObject()->transform());
    }
}

// The trigger at 10 lies between the two hits and is left out although the mask holds every layer,
// hence 2 and not 3.
TEST_F(RaycastTest, AllHitsNearestFirst) {
    std::vector<RaycastHit> hits;
    int n = Physics::raycastAll({0, 0, 0}, {1, 0, 0}, hits, kInf, LayerMask::all());
    // Guards the indexing of hits[0] and hits[1].
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].gameObject()->name(), "ignored");
    EXPECT_EQ(hits[1].gameObject()->name(), "wall");
    EXPECT_NEAR(hits[1].distance, 19.5f, 2e-3f);
}

TEST_F(RaycastTest, DisabledAndDestroyedCollidersAreNotHit) {
    // Index 2 depends on the creation order in SetUp: ignored, trigger, wall. The name check below
    // catches a change of that order.
    platform::GameObject* wall = tw.world().objects()[2];
    ASSERT_EQ(wall->name(), "wall");
    auto* c = wall->getComponent<platform::BoxCollider>();
    c->setEnabled(false);
    // No step runs between the change and the ray, so disabling must take effect at once. With the
    // default mask the wall is the one box this ray can hit, so a plain true or false is enough.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}));
    c->setEnabled(true);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}));
    // Filled while the wall still exists, to be looked at again after the wall is destroyed.
    RaycastHit kept;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, kept));
    platform::destroy(wall);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}));
    // A hit record kept in a field reads empty once its collider is gone.
    EXPECT_FALSE(kept.collider);
    EXPECT_EQ(kept.gameObject(), nullptr);
}

TEST_F(RaycastTest, RayStartingInsideAColliderDoesNotHitIt) {
    // A probe placed inside its own body must see what lies beyond.
    box("around", {0, 0, 0}, {2, 2, 2});
    // The ray starts at the centre of the new box, one unit from each face; neither that box nor
    // the ignored one at 5 may hide the wall.
    steps();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "wall");
}

TEST_F(RaycastTest, HitsFollowMovedAndResizedColliders) {
    platform::GameObject* wall = tw.world().objects()[2];
    wall->transform().setPosition({30, 0, 0});
    // The new near face is at 30 - 3 / 2 = 28.5. With the old width of 1 it would be 29.5, so the
    // distance shows that both the move and the resize were taken over.
    wall->getComponent<platform::BoxCollider>()->size = {3, 4, 4};
    steps();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 28.5f, 2e-3f);
    // The wall stays in the ray's path and within its length of 100, so just the layer change can
    // turn the hit into a miss for a mask of layer 8.
    wall->setLayer(2);
    steps();
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 100.0f, LayerMask(1u << 8)));
}

TEST_F(RaycastTest, SphereCastAndOverlap) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "wall");
    // The distance is how far the sphere's centre travels before its surface touches: 19.5 - 0.5 =
    // 19.
    EXPECT_NEAR(hit.distance, 19.0f, 5e-3f);
    std::vector<platform::Collider*> found;
    // The sphere lies around the trigger, yet the default arguments leave triggers out. The next
    // call asks for them with its last argument and finds it.
    EXPECT_EQ(Physics::overlapSphere({10, 0, 0}, 1.0f, found), 0);
    EXPECT_EQ(Physics::overlapSphere({10, 0, 0}, 1.0f, found, LayerMask::all(), true), 1);
    // The sphere reaches from x 18 to 20 and so overlaps the wall's face at 19.5.
    EXPECT_EQ(Physics::overlapSphere({19, 0, 0}, 1.0f, found), 1);
    // The list held the trigger from the call before, so finding the wall in front shows that old
    // contents are replaced.
    EXPECT_EQ(found[0]->gameObject().name(), "wall");
}

TEST_F(RaycastTest, ABodyIsSeenThroughTheCollidersTheQueryMaySee) {
    // A kinematic body at x 30, up at y 10, with a collider on layer 10 before its centre and
    // one on layer 11 behind it: a query passes the body by the colliders it may see.
    GameObject* rig = object("rig", {30, 10, 0});
    // Kinematic and without gravity, so the rig keeps its height while the steps run. At y 10 the
    // rays pass well above the wall, whose top is at y 2.
    body(rig, /*kinematic=*/true, /*gravity=*/false);
    for (auto [name, x, layer] : {std::tuple{"front", 29.0f, 10}, std::tuple{"back", 31.0f, 11}}) {
        GameObject* part = object(name, {x, 10, 0}, layer);
        // The part is already at its world position, and true keeps it there: front stays at x 29
        // instead of being shifted by the rig's 30.
        part->transform().setParent(&rig->transform(), true);
        tw.add<platform::BoxCollider>(part)->size = {1, 1, 1};
    }
    steps();
    struct Case {
        const char* name;
        LayerMask mask;
        const char* expect;
        float distance;
    };
    // Near faces are at 29 - 0.5 = 28.5 and 31 - 0.5 = 30.5. The second row matters most: the
    // first collider on the ray is hidden by the mask, and the body must still be hit by its other
    // one.
    const Case cases[] = {
        {"the front collider's layer", LayerMask(1u << 10), "front", 28.5f},
        {"the back collider's layer only: through the front one", LayerMask(1u << 11), "back",
         30.5f},
        {"both", LayerMask((1u << 10) | (1u << 11)), "front", 28.5f},
        {"neither", LayerMask(1u << 12), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool ray = Physics::raycast({0, 10, 0}, {1, 0, 0}, hit, kInf, c.mask);
        ASSERT_EQ(ray, c.expect != nullptr);
        if (ray) {
            EXPECT_EQ(hit.gameObject()->name(), c.expect);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        }
        // The same hit record is used again, so the sphere cast has to overwrite what the ray left
        // in it.
        const bool sphere = Physics::sphereCast({0, 10, 0}, 0.2f, {1, 0, 0}, hit, kInf, c.mask);
        ASSERT_EQ(sphere, c.expect != nullptr);
        if (sphere) {
            EXPECT_EQ(hit.gameObject()->name(), c.expect);
            // The sphere touches one radius earlier than the ray: 28.5 - 0.2 = 28.3 for the front
            // part, 30.3 for the back.
            EXPECT_NEAR(hit.distance, c.distance - 0.2f, 5e-3f);
        }
    }
}

}  // namespace
}  // namespace physics_test
